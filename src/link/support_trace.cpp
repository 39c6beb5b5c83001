/*
 * Turns trace lines into text and writes them to one buffered file. A caller fills a TraceLine;
 * record() adds the time, the current attempt and the current secret reason, then formats it at
 * once, so the views in the line need to live only for that call. With no file open, record() does
 * nothing. open() ends a running trace first, and close() also clears the failure text.
 */
#include "link/support_trace.h"

#include "app/clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Large enough that a procedure's lines seldom reach the file before it ends.
constexpr std::size_t fileBufferSize = 256 * 1024;

// Both names are three characters wide so that the columns line up; the transport names are six
// wide for the same reason.
const char* directionName(TraceDirection direction) {
    return direction == TraceDirection::Out ? "out" : "in ";
}

const char* transportName(TraceTransport transport) {
    switch (transport) {
    case TraceTransport::Serial:
        return "serial";
    case TraceTransport::Lan:
        return "LAN   ";
    case TraceTransport::Secure:
        return "secure";
    }
    return "?     ";
}

// Each byte takes three characters: 0x4a gives a space, digits[4] and digits[10], which is " 4a".
void appendHex(std::string& text, std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    text.reserve(text.size() + bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
}

std::string startLine() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return std::string("# vesta_update support trace, started ") + when +
           "; time in ms since the program started, data unscrambled\n";
}

} // namespace

std::string formatTraceLine(const TraceLine& line) {
    char head[160];
    // The precision passes the length of what, since a string_view need not end in a null
    // character; shorter names are padded to 13.
    int used =
        std::snprintf(head, sizeof head, "%10llu ms %s %s %-13.*s",
                      static_cast<unsigned long long>(line.timeMs), directionName(line.direction),
                      transportName(line.transport), static_cast<int>(line.what.size()), line.what.data());
    if (line.header)
        used += std::snprintf(head + used, sizeof head - used, " cmd 0x%02x bank %u page 0x%02x addr 0x%06x",
                              line.header->command, line.header->bank, line.header->page,
                              static_cast<unsigned>(line.header->address));
    std::snprintf(head + used, sizeof head - used, " len %zu", line.length);
    std::string text = head;
    if (line.attempt > 0)
        text += " try " + std::to_string(line.attempt) + "/" + std::to_string(line.attempts);
    if (line.sealedSize > 0)
        text += " sealed " + std::to_string(line.sealedSize) + " bytes";
    if (line.waitMs)
        text += " wait " + std::to_string(*line.waitMs) + " ms: " + line.outcome;
    // A line without data adds nothing here, even when a mask is set; the reason only stands in
    // place of real bytes.
    if (!line.data.empty() && !line.maskedBecause.empty()) {
        text += " data <masked: " + std::string(line.maskedBecause) + ">";
    } else if (!line.data.empty()) {
        text += " data";
        appendHex(text, line.data);
    }
    text += '\n';
    return text;
}

SupportTrace::~SupportTrace() {
    close();
}

bool SupportTrace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        const int error = errno;
        failure_ = path + ": " + std::strerror(error);
        return false;
    }
    // The buffer has to be set before the first output on the stream.
    std::setvbuf(file_, nullptr, _IOFBF, fileBufferSize);
    std::fputs(startLine().c_str(), file_);
    return true;
}

void SupportTrace::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    failure_.clear();
}

void SupportTrace::flush() {
    if (file_)
        std::fflush(file_);
}

void SupportTrace::setAttempt(int attempt, int attempts) {
    attempt_ = attempt;
    attempts_ = attempts;
}

void SupportTrace::record(TraceLine line) {
    if (!file_)
        return;
    line.timeMs = nowMs();
    // A caller's own attempt or mask wins; the shared ones only fill in what the line lacks.
    if (line.attempt == 0) {
        line.attempt = attempt_;
        line.attempts = attempts_;
    }
    if (secret_ && line.maskedBecause.empty())
        line.maskedBecause = secret_;
    std::fputs(formatTraceLine(line).c_str(), file_);
}

SupportTrace& supportTrace() {
    // Built on first use; its destructor closes the file at a normal exit if nothing did so
    // before.
    static SupportTrace programTrace;
    return programTrace;
}
