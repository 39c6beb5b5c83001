/*
 * Turns raw line bytes into panel requests and the panel's answers into bytes to send. receive
 * collects a header, decodes it, waits for the data bytes the header implies and passes the frame
 * to complete, which numbers it, picks its fault, traces it and calls answer. After input that is
 * no header, reception resumes only once the transport calls quiet. A late reply outlives the call
 * that produced it and leaves with a later frame.
 */
#include "sim/frame_session.h"

#include <array>
#include <utility>

namespace sim {
namespace {

TraceEntry entryFor(TraceEntry::Direction direction, int frame, const wire::Request& r) {
    TraceEntry entry;
    entry.direction = direction;
    entry.frame = frame;
    entry.command = static_cast<std::uint8_t>(r.command);
    entry.bank = r.bank;
    entry.page = r.page;
    entry.address = r.address;
    entry.positionScrambled = r.positionScrambled;
    return entry;
}

} // namespace

// Tries the scrambles the mode permits, key only first, and takes the first that yields a valid
// header. On and Off allow one try each, any other mode both. The request remembers which one
// worked, because its data and the reply must use the same.
std::optional<wire::Request> FrameSession::decodeHeader() {
    std::array<bool, 2> tries{};
    if (mode_ != PositionScramble::On)
        tries[0] = true; // key only
    if (mode_ != PositionScramble::Off)
        tries[1] = true; // key and position
    for (int position = 0; position < 2; ++position) {
        if (!tries[static_cast<std::size_t>(position)])
            continue;
        const wire::Scramble scramble{panel_.linkKey(), position == 1};
        std::array<std::uint8_t, wire::kHeaderSize> header;
        for (std::size_t i = 0; i < header.size(); ++i)
            header[i] = scramble.requestByte(buffer_[i], i);
        if (auto request = wire::decodeHeader(header.data())) {
            request->positionScrambled = position == 1;
            return request;
        }
    }
    return std::nullopt;
}

// Discards everything up to the next quiet, including the rest of the block that receive is
// working on.
void FrameSession::reject(const char* reason) {
    ++counters_.framesRejected;
    TraceEntry entry;
    entry.checksumOk = false;
    entry.note = reason;
    entry.data = buffer_;
    entry.baud = panel_.baud();
    trace_.add(std::move(entry));
    buffer_.clear();
    skipping_ = true;
}

bool FrameSession::answerGsmScenario(std::vector<Outgoing>& out) {
    if (!gsmScenarios_)
        return false;
    std::optional<Bytes> reply = gsm_scenario::reply(buffer_, *gsmScenarios_);
    if (!reply)
        return false;
    TraceEntry entry;
    entry.note = "GSM communicator: scenario request, raw";
    entry.data = buffer_;
    entry.baud = panel_.baud();
    trace_.add(std::move(entry));
    // Goes out raw, without the link scramble, and takes no frame number. Skipping stays off, so
    // the next byte may start a frame.
    out.push_back(Outgoing{*reply, panel_.baud(), buffer_.size()});
    buffer_.clear();
    return true;
}

std::vector<Outgoing> FrameSession::receive(const std::uint8_t* data, std::size_t count, int hostBaud) {
    std::vector<Outgoing> out;
    for (std::size_t i = 0; i < count; ++i) {
        if (skipping_)
            continue;
        buffer_.push_back(data[i]);
        if (!request_ && buffer_.size() == wire::kHeaderSize) {
            request_ = decodeHeader();
            if (!request_ && answerGsmScenario(out))
                continue;
            if (!request_) {
                // Not a header under the panel's key: it cannot know where the
                // next frame starts, so it waits for the line to go quiet.
                reject("header does not decode under the panel's key");
                continue;
            }
        }
        // Also tested on the byte that completed the header, so a request without data is handled
        // at once.
        if (request_ && buffer_.size() == wire::kHeaderSize + wire::dataLength(*request_))
            complete(out, hostBaud);
    }
    return out;
}

void FrameSession::quiet() {
    if (!buffer_.empty()) {
        ++counters_.framesIncomplete;
        TraceEntry entry;
        entry.checksumOk = request_.has_value();
        entry.note = "incomplete frame dropped";
        entry.data = buffer_;
        entry.baud = panel_.baud();
        trace_.add(std::move(entry));
    }
    // A held-back reply stays in late_; only the next understood frame releases it.
    buffer_.clear();
    request_.reset();
    skipping_ = false;
}

void FrameSession::complete(std::vector<Outgoing>& out, int hostBaud) {
    wire::Request request = *request_;
    const wire::Scramble scramble{panel_.linkKey(), request.positionScrambled};
    // The scramble index counts from the start of the frame, so the data continues where the
    // header ended instead of restarting at 0.
    for (std::size_t i = wire::kHeaderSize; i < buffer_.size(); ++i)
        request.data.push_back(scramble.requestByte(buffer_[i], i));
    const std::size_t requestBytes = buffer_.size();
    buffer_.clear();
    request_.reset();

    const int number = ++counters_.framesReceived;
    frames_.push_back(request);
    if (hostBaud && hostBaud != panel_.baud())
        ++counters_.rateMismatches;
    std::optional<Fault> fault = faults_.forFrame(number);
    // A fault planned by frame number takes precedence; the panel is asked only when there is
    // none, and its fault covers this one frame.
    if (!fault)
        if (const std::optional<FaultKind> planned = panel_.plannedFault(request))
            fault = Fault{*planned, number};
    if (fault)
        ++counters_.faultsApplied;
    traceRequest(request, fault, hostBaud);

    // A held-back reply leaves together with what this frame brings, in one
    // write, so that the host sees both arrive at once.
    std::optional<Outgoing> held = std::exchange(late_, std::nullopt);
    std::optional<Outgoing> next = answer(request, fault, requestBytes);
    // late_ was emptied before answering, so two late frames in a row do not collide: if 4 and 5
    // are both late, the reply to 4 leaves with frame 5 and the reply to 5 waits for frame 6.
    if (next && fault && fault->kind == FaultKind::LateReply) {
        late_ = std::move(next);
        next.reset();
    }
    // A hang-up carries no bytes to append, so it stays a separate entry behind the held reply. A
    // merged entry takes the newer frame's rate and request size.
    if (held && next && !next->hangUp) {
        held->wire.insert(held->wire.end(), next->wire.begin(), next->wire.end());
        held->baud = next->baud;
        held->requestBytes = next->requestBytes;
        next.reset();
    }
    if (held)
        out.push_back(std::move(*held));
    if (next)
        out.push_back(std::move(*next));
}

std::optional<Outgoing> FrameSession::answer(const wire::Request& request, const std::optional<Fault>& fault,
                                             std::size_t requestBytes) {
    if (fault && fault->kind == FaultKind::NoReply)
        return std::nullopt;
    if (fault && fault->kind == FaultKind::HangUp) {
        ++counters_.hangUps;
        return Outgoing{{}, panel_.baud(), requestBytes, true};
    }
    const int baud = panel_.baud(); // before a rate switch: its acknowledge leaves at the old rate
    std::optional<Bytes> reply = panel_.handle(request);
    if (panel_.baud() != baud)
        trace_.note("panel rate now " + std::to_string(panel_.baud()) + " baud");
    if (!reply) {
        TraceEntry entry = entryFor(TraceEntry::Direction::Out, counters_.framesReceived, request);
        entry.note = "no device answers";
        entry.baud = baud;
        trace_.add(std::move(entry));
        return std::nullopt;
    }
    Bytes sent = *reply;
    // The last byte is the checksum or acknowledge; 0xFF wraps to 0x00, so the result still
    // differs from the right value.
    if (fault && fault->kind == FaultKind::BadChecksum)
        ++sent.back();
    // A count beyond the reply's length is capped: 20 bytes asked of a 6-byte reply sends all 6.
    if (fault && fault->kind == FaultKind::ShortReply)
        sent.resize(fault->bytes < 0 ? sent.size() - 1
                                     : std::min(sent.size(), static_cast<std::size_t>(fault->bytes)));
    traceReply(request, *reply, sent, fault, baud);
    // Counts a late reply when it is prepared, not when it leaves.
    ++counters_.repliesSent;
    const wire::Scramble scramble{panel_.linkKey(), request.positionScrambled};
    return Outgoing{scramble.reply(sent), baud, requestBytes};
}

// Must run before the panel acts, so that the rate recorded is the one in force when the frame
// arrived.
void FrameSession::traceRequest(const wire::Request& r, const std::optional<Fault>& fault, int hostBaud) {
    TraceEntry entry = entryFor(TraceEntry::Direction::In, counters_.framesReceived, r);
    entry.length = r.length;
    entry.data = r.data;
    entry.baud = panel_.baud();
    entry.hostBaud = hostBaud;
    if (fault)
        entry.fault = faultName(fault->kind);
    trace_.add(std::move(entry));
}

// Compares lengths to tell whether the sum went out. A 6-byte reply sent whole is recorded as 5
// data bytes and a sum; cut to 4, all 4 are data and checksumOk is false. A corrupted sum is
// recorded as sent, also with checksumOk false.
void FrameSession::traceReply(const wire::Request& r, const Bytes& full, const Bytes& sent,
                              const std::optional<Fault>& fault, int baud) {
    TraceEntry entry = entryFor(TraceEntry::Direction::Out, counters_.framesReceived, r);
    entry.length = static_cast<std::uint32_t>(sent.size());
    entry.sumSent = sent.size() == full.size();
    entry.data.assign(sent.begin(), entry.sumSent ? sent.end() - 1 : sent.end());
    if (entry.sumSent)
        entry.sum = sent.back();
    entry.checksumOk = entry.sumSent && sent.back() == full.back();
    entry.baud = baud;
    if (fault)
        entry.fault = faultName(fault->kind);
    trace_.add(std::move(entry));
}

} // namespace sim
