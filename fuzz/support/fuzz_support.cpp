/*
 * Plays the far side of a link from fuzzer bytes. FuzzByteStream passes them on raw, while
 * FuzzPanelStream decodes each request written to it and prepares one answer that later reads
 * drain. FuzzedPanel puts that stream behind the process-wide panel link for as long as it lives,
 * and FuzzSink answers the boxes.
 */
#include "fuzz_support.h"

#include "app/clock.h"
#include "images/brand_table.h"
#include "link/frame_codec.h"

#include <algorithm>

void useInstantClock() {
    static ManualClock clock;
    installClock(&clock);
}

std::size_t ReplyBytes::take(std::uint8_t* destination, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count && !exhausted()) {
        // Only a repeating source comes here with left_ empty. One with no bytes at all counts as
        // exhausted, or this loop would never end. Three repeating bytes asked for five give 1, 2,
        // 3, 1, 2.
        if (left_.empty())
            left_ = all_;
        const std::size_t piece = std::min(count - taken, left_.size());
        std::copy_n(left_.begin(), piece, destination + taken);
        left_ = left_.subspan(piece);
        taken += piece;
    }
    return taken;
}

long FuzzByteStream::readFor(std::uint8_t* destination, std::size_t count, unsigned) {
    return static_cast<long>(replies_.take(destination, count));
}

namespace {

constexpr std::uint8_t extendedReadCommand = 0x30;

// The last header byte must be the sum of the bytes before it.
bool sealed(std::span<const std::uint8_t> header) {
    return byteSum(header.first(frameHeaderSize - 1)) == header[frameHeaderSize - 1];
}

// The LAN keys without the position scramble: a plain XOR with the brand's
// link key, its own inverse both ways.
void applyLinkKey(std::span<std::uint8_t> bytes) {
    scrambleRequest(bytes, currentBrand.linkKey, false);
}

} // namespace

long FuzzPanelStream::writeAll(const std::uint8_t* data, std::size_t count) {
    // An answer not yet read is dropped with the next request. Nothing is gathered across calls,
    // so a frame must arrive whole in one write to be answered.
    answer_.clear();
    answerFrame({data, count});
    return static_cast<long>(count);
}

long FuzzPanelStream::readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) {
    const std::size_t given = std::min(count, answer_.size());
    std::copy_n(answer_.begin(), given, destination);
    answer_.erase(answer_.begin(), answer_.begin() + static_cast<std::ptrdiff_t>(given));
    if (given < count)
        sleepMs(timeoutMs); // the wait a silent panel costs, on the instant clock
    return static_cast<long>(given);
}

void FuzzPanelStream::answerFrame(std::span<const std::uint8_t> request) {
    if (request.size() < frameHeaderSize)
        return;
    FrameHeader header;
    std::copy_n(request.begin(), frameHeaderSize, header.begin());
    // Extended reads go unkeyed on the LAN; no link key turns another command into theirs.
    if (header[0] == extendedReadCommand && sealed(header)) {
        // The asked length includes the preamble, so only the remainder is drawn from the input; a
        // smaller length gets no answer.
        const std::size_t asked = header[6];
        if (asked >= extendedReadPreamble)
            answerRead(asked - extendedReadPreamble, extendedReadPreamble, false);
        return;
    }
    // This unkeys the local copy of the header; the request's data stays keyed until the write
    // case unkeys its own copy.
    applyLinkKey(header);
    if (!sealed(header))
        return;
    const std::size_t length = header[5] << 8 | header[6];
    switch (header[0]) {
    case 0x00:
    case 0x10:
        answerRead(length, 0, true);
        break;
    case 0x01:
    case 0x11: {
        std::vector<std::uint8_t> data(request.begin() + frameHeaderSize, request.end());
        if (data.size() != length)
            return;
        applyLinkKey(data);
        // The acknowledgement is the sum of the unkeyed data, itself keyed afterwards, so the data
        // has to be unkeyed first.
        answer_ = {byteSum(data)};
        applyLinkKey(answer_);
        break;
    }
    default:
        break;
    }
}

void FuzzPanelStream::answerRead(std::size_t dataLength, std::size_t preamble, bool keyed) {
    std::vector<std::uint8_t> answer(preamble + dataLength);
    // A short take still uses up what was left of the input, and answer_ stays empty as writeAll
    // left it.
    if (replies_.take(answer.data() + preamble, dataLength) != dataLength)
        return;
    // The sum is taken over plain bytes and appended before keying, so that the key covers it too.
    answer.push_back(byteSum(answer));
    if (keyed)
        applyLinkKey(answer);
    answer_ = std::move(answer);
}

FuzzedPanel::FuzzedPanel(std::span<const std::uint8_t> replies, ReplyBytes::Repeat repeat)
    : transport_(replies, repeat) {
    useInstantClock();
    link_.setLanTransport(&transport_);
    link_.setLanMode(true);
    installPanelLink(&link_);
    link_.open(1);
}

FuzzedPanel::~FuzzedPanel() {
    // The link is closed while transport_ still exists, and unregistered before link_ is
    // destroyed.
    link_.close();
    installPanelLink(nullptr);
}

Answer FuzzSink::ask(const std::string&, const std::string&, AskButtons buttons) {
    const bool yes = yesAnswers_ > 0;
    // Every box uses up one answer, even an Ok box whose result is fixed.
    --yesAnswers_;
    switch (buttons) {
    case AskButtons::Ok:
        return Answer::Ok;
    case AskButtons::OkCancel:
        return yes ? Answer::Ok : Answer::Cancel;
    case AskButtons::YesNo:
    case AskButtons::YesNoCancel:
        return yes ? Answer::Yes : Answer::No;
    }
    return Answer::No;
}
