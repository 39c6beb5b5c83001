/*
 * Carries out one frame exchange at a time: read, write and readExtended build the header and size
 * the reply, exchange moves the bytes, and finish records the outcome. Each of the three leaves
 * through finish, whether the exchange worked or not, so the trace misses none. The support trace
 * gets the request before exchange scrambles it in place, and the answer after it has been
 * unscrambled. Nothing here repeats a failed frame.
 */
#include "link/frame_exchange.h"

#include "app/clock.h"
#include "images/brand_table.h"
#include "link/frame_codec.h"
#include "link/frame_trace.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned pauseBeforeReadMs = 3;
constexpr unsigned timeoutPerByteMs = 10;

// The time is taken before sending, so an entry carries the start of its exchange; finish fills in
// result and detail.
TraceEntry traceEntry(TraceEntry::Frame frame, std::uint8_t bank, std::uint32_t address, std::uint16_t length) {
    TraceEntry entry;
    entry.timeMs = nowMs();
    entry.frame = frame;
    entry.bank = bank;
    entry.address = address;
    entry.length = length;
    return entry;
}

} // namespace

// The request is left in its scrambled form, so a caller takes what it needs from the header
// beforehand and builds a new request for another attempt. detail is set only for a failed send or
// a short answer.
LinkErrorKind FrameExchange::exchange(ByteStream* stream, std::span<std::uint8_t> request,
                                      std::span<std::uint8_t> reply, unsigned timeoutMs, bool scrambled,
                                      bool positionScramble, std::string& detail) {
    if (!stream || !stream->isOpen())
        return LinkErrorKind::NotOpen;
    const std::uint8_t key = currentBrand.linkKey;
    // A late answer to an earlier frame must not pass for this one's.
    stream->discardInput();
    if (scrambled)
        scrambleRequest(request, key, positionScramble);
    // The cast keeps the comparison signed, so -1 and a short count both end the exchange before
    // any wait for an answer.
    if (stream->writeAll(request.data(), request.size()) != static_cast<long>(request.size())) {
        detail = stream->failureText();
        return LinkErrorKind::SendFailed;
    }
    const long received = stream->readFor(reply.data(), reply.size(), timeoutMs);
    if (received != static_cast<long>(reply.size())) {
        // max turns the -1 of a read error into 0 bytes for the text.
        detail = "answer of " + std::to_string(std::max(received, 0L)) + " of " +
                 std::to_string(reply.size()) + " bytes within " + std::to_string(timeoutMs) + " ms";
        // Asked after readFor, since it is a read that notices the other side hanging up.
        return stream->hungUp() ? LinkErrorKind::HungUp : LinkErrorKind::NoAnswer;
    }
    // The callers check sums over plain bytes, so this must come before they see the reply.
    if (scrambled)
        unscrambleReply(reply, key, positionScramble);
    return LinkErrorKind::None;
}

// A success leaves lastError_ alone, so it goes on holding the latest failure until another one
// replaces it.
LinkErrorKind FrameExchange::finish(TraceEntry entry, LinkErrorKind result, std::string detail) {
    entry.result = result;
    entry.detail = std::move(detail);
    if (result != LinkErrorKind::None)
        lastError_ = LinkError{result, describe(entry)};
    // entry is moved away here, so describe has to run before this.
    trace_.record(std::move(entry));
    return result;
}

LinkErrorKind FrameExchange::read(ByteStream* stream, std::uint8_t* destination, std::uint32_t address,
                                  std::uint16_t length, std::uint8_t bank, std::uint8_t page,
                                  bool positionScramble) {
    sleepMs(pauseBeforeReadMs);
    const TraceEntry entry = traceEntry(TraceEntry::Frame::Read, bank, address, length);
    FrameHeader header = buildFrameHeader(FrameDirection::Read, address, length, bank, page);
    const FrameTrace traced(rules_.transport, "read", TraceHeader{header[0], bank, header[1], address}, length);
    traced.request();
    // One byte more than the data, for the sum behind them. The size is computed wider than 16
    // bits: length 65535 gives 65536, not 0.
    std::vector<std::uint8_t> reply(length + 1u);
    std::string detail;
    // A serial read of 66 bytes may take 1200 + 10 * 66 = 1860 ms.
    const unsigned timeoutMs = rules_.replyTimeoutMs + timeoutPerByteMs * length;
    const LinkErrorKind result = exchange(stream, header, reply, timeoutMs, true, positionScramble, detail);
    if (result != LinkErrorKind::None) {
        traced.answer(timeoutMs, result, detail);
        return finish(entry, result, std::move(detail));
    }
    const std::span<const std::uint8_t> data(reply.data(), length);
    // The sum covers the data without its own byte; for length 0 the single reply byte has to be
    // 0.
    const LinkErrorKind sum = byteSum(data) == reply[length] ? LinkErrorKind::None : LinkErrorKind::BadSum;
    traced.answer(timeoutMs, sum, {}, data);
    if (sum != LinkErrorKind::None)
        return finish(entry, sum, {});
    std::copy(data.begin(), data.end(), destination);
    return finish(entry, LinkErrorKind::None, {});
}

LinkErrorKind FrameExchange::write(ByteStream* stream, const std::uint8_t* data, std::uint32_t address,
                                   std::uint16_t length, std::uint8_t bank, std::uint8_t page,
                                   bool positionScramble) {
    const TraceEntry entry = traceEntry(TraceEntry::Frame::Write, bank, address, length);
    const FrameHeader header = buildFrameHeader(FrameDirection::Write, address, length, bank, page);
    const FrameTrace traced(rules_.transport, "write", TraceHeader{header[0], bank, header[1], address}, length);
    traced.request(std::span<const std::uint8_t>(data, length));
    std::vector<std::uint8_t> request(header.begin(), header.end());
    // Header and data are scrambled as one run, so the first data byte counts as position 8, not
    // 0.
    request.insert(request.end(), data, data + length);
    // Taken from data, as request also holds the header and gets scrambled. Data 0x80 0x90 expect
    // the acknowledge 0x10.
    const std::uint8_t dataSum = byteSum(std::span<const std::uint8_t>(data, length));
    std::uint8_t acknowledge = 0;
    std::string detail;
    const LinkErrorKind result = exchange(stream, request, std::span<std::uint8_t>(&acknowledge, 1),
                                          rules_.replyTimeoutMs, true, positionScramble, detail);
    if (result != LinkErrorKind::None) {
        traced.answer(rules_.replyTimeoutMs, result, detail);
        return finish(entry, result, std::move(detail));
    }
    if (acknowledge != dataSum) {
        detail = "acknowledge does not match the data sent";
        traced.answer(rules_.replyTimeoutMs, LinkErrorKind::BadSum, detail, {&acknowledge, 1});
        return finish(entry, LinkErrorKind::BadSum, std::move(detail));
    }
    traced.answer(rules_.replyTimeoutMs, LinkErrorKind::None, {}, {&acknowledge, 1});
    return finish(entry, LinkErrorKind::None, {});
}

LinkErrorKind FrameExchange::readExtended(ByteStream* stream, std::uint8_t* destination,
                                          std::uint32_t address, std::uint16_t length, std::uint8_t device) {
    sleepMs(pauseBeforeReadMs);
    const TraceEntry entry = traceEntry(TraceEntry::Frame::ExtendedRead, device, address, length);
    // The header has one byte for this count, so asked must stay within 255 and length within 247.
    // For 64 bytes wanted, 72 are asked.
    const auto asked = static_cast<std::uint16_t>(length + extendedReadPreamble);
    const std::uint8_t brandPage = rules_.extendedReadFollowsBrand ? currentBrand.brandPage : 0;
    FrameHeader header =
        buildExtendedReadHeader(address, static_cast<std::uint8_t>(asked), device, brandPage);
    const FrameTrace traced(rules_.transport, "extended read",
                            TraceHeader{header[0], device, header[2], address}, asked);
    traced.request();
    std::vector<std::uint8_t> reply(asked + 1u);
    std::string detail;
    const unsigned timeoutMs = rules_.extendedReplyTimeoutMs + timeoutPerByteMs * asked;
    // The position scramble is off for extended reads on either line; the rules decide only
    // whether the key is applied.
    const LinkErrorKind result =
        exchange(stream, header, reply, timeoutMs, rules_.extendedReadsScrambled, false, detail);
    if (result != LinkErrorKind::None) {
        traced.answer(timeoutMs, result, detail);
        return finish(entry, result, std::move(detail));
    }
    const std::span<const std::uint8_t> answered(reply.data(), asked);
    // The sum includes the preamble, so it is checked before those bytes are dropped.
    const LinkErrorKind sum = byteSum(answered) == reply[asked] ? LinkErrorKind::None : LinkErrorKind::BadSum;
    traced.answer(timeoutMs, sum, {}, answered);
    if (sum != LinkErrorKind::None)
        return finish(entry, sum, {});
    std::copy_n(reply.begin() + extendedReadPreamble, length, destination);
    return finish(entry, LinkErrorKind::None, {});
}
