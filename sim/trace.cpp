/*
 * Formats trace entries as single lines of text and records them. Trace::add passes an entry
 * through describe when a file is open, then keeps it in memory either way. Each line is flushed
 * as it is written, so the file is current even if the run stops abruptly.
 */
#include "sim/trace.h"

#include <cstdio>

namespace sim {
namespace {

std::string commandName(std::uint8_t command) {
    switch (command) {
    case 0x00:
    case 0x10:
        return "read";
    case 0x01:
    case 0x11:
        return "write";
    case 0x30:
        return "ext-read";
    default:
        return "?";
    }
}

} // namespace

std::string describe(const TraceEntry& e) {
    char head[160];
    const bool in = e.direction == TraceEntry::Direction::In;
    if (in && e.frame == 0) {
        // snprintf cuts a note too long for head; the raw bytes are appended outside the buffer
        // and stay whole.
        std::snprintf(head, sizeof head, "      in  rejected (%s)", e.note.c_str());
        return std::string(head) + " raw " + toHex(e.data);
    }
    std::snprintf(head, sizeof head, "#%-4d %-3s %-8s cmd 0x%02x bank %3d page 0x%02x addr 0x%06x %s %u",
                  e.frame, in ? "in" : "out", commandName(e.command).c_str(), e.command, e.bank, e.page,
                  e.address, in ? "len" : "sent", e.length);
    std::string line = head;
    if (e.positionScrambled)
        line += " pos-scrambled";
    if (in) {
        if (!e.data.empty())
            line += " data " + toHex(e.data);
        line += e.checksumOk ? " hdr-sum ok" : " hdr-sum BAD";
        char rates[64];
        // An unknown host rate, 0, is no mismatch; host 9600 against panel 57600 is one.
        if (e.hostBaud && e.hostBaud != e.baud) {
            std::snprintf(rates, sizeof rates, " RATE MISMATCH host %d panel %d", e.hostBaud, e.baud);
            line += rates;
        }
    } else {
        if (!e.data.empty())
            line += " data " + toHex(e.data);
        char sum[32];
        std::snprintf(sum, sizeof sum, " sum 0x%02x %s", e.sum, e.checksumOk ? "ok" : "BAD");
        line += e.sumSent ? sum : " no sum";
    }
    if (!e.fault.empty())
        line += " fault " + e.fault;
    if (!e.note.empty())
        line += " (" + e.note + ")";
    return line;
}

bool Trace::writeTo(const std::string& path, bool append) {
    // Append mode also creates a missing file, so it works for a first run.
    file_.open(path, std::ios::out | (append ? std::ios::app : std::ios::trunc));
    return file_.is_open();
}

void Trace::add(TraceEntry entry) {
    // The line must be made before the move below takes the entry's strings and data.
    if (file_.is_open())
        file_ << describe(entry) << std::endl;
    entries_.push_back(std::move(entry));
}

void Trace::note(const std::string& line) {
    if (file_.is_open())
        file_ << "      " << line << std::endl;
}

} // namespace sim
