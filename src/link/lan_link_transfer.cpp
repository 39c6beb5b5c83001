/*
 * Carries out block transfers over the LAN by cutting them into frames and repeating a failed
 * frame after a reconnection. A block goes from transferInFrames() to withReconnection(), which
 * has retryFrame() run the single-frame call until it succeeds or the rules end it. All frames
 * share connection_, which reconnect() closes and opens again between attempts, so a frame must
 * not rely on anything from the connection before it. The raw calls at the top bypass frames and
 * retries.
 */
#include "link/lan_link.h"

#include "app/clock.h"
#include "link/frame_plan.h"
#include "link/frame_retry.h"
#include "link/frame_trace.h"

#include <algorithm>

namespace {

constexpr unsigned pauseBeforeReconnectMs = 1000;
constexpr std::uint16_t extendedFrameSize = 20;

} // namespace

// ---------------------------------------------------------------- raw bytes

long LanLink::sendRaw(const std::uint8_t* bytes, std::size_t count) {
    // Traced before sending, so the bytes show up even when the send fails.
    traceRawOut(TraceTransport::Lan, "raw", std::span(bytes, count));
    const long sent = connection_.send(bytes, count);
    if (sent < 0)
        lastError_ = LinkError{LinkErrorKind::SendFailed, connection_.lastError()};
    return sent;
}

long LanLink::receive(std::uint8_t* buffer, std::size_t count, long timeoutMicroseconds) {
    const auto timeoutMs = static_cast<unsigned>(std::max(0L, timeoutMicroseconds / 1000));
    const long received = connection_.readFor(buffer, count, timeoutMs);
    traceRawIn(TraceTransport::Lan, count, timeoutMs, received, buffer);
    // With 10 bytes asked and 4 received, the result is 4 if the board hung up, but -1 if the wait
    // merely ran out.
    if (received == static_cast<long>(count) || (received >= 0 && connection_.peerClosed()))
        return received;
    lastError_ = received < 0
                     ? LinkError{LinkErrorKind::HungUp, connection_.lastError()}
                     : LinkError{LinkErrorKind::NoAnswer, "answer of " + std::to_string(received) + " of " +
                                                              std::to_string(count) + " bytes within " +
                                                              std::to_string(timeoutMs) + " ms"};
    return -1;
}

// ---------------------------------------------------------------- single frames

int LanLink::readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                       std::uint8_t bank, std::uint8_t page) {
    // The position scramble does not exist on the LAN.
    return frames_.read(&connection_, destination, address, length, bank, page, false) == LinkErrorKind::None
               ? 0
               : -1;
}

// Makes one attempt and reduces every kind of error to -1; repeating it is up to the block
// operation.
int LanLink::writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                        std::uint8_t bank, std::uint8_t page) {
    return frames_.write(&connection_, data, address, length, bank, page, false) == LinkErrorKind::None ? 0
                                                                                                        : -1;
}

// ---------------------------------------------------------------- blocks

bool LanLink::reconnect() {
    // Closed first, so that open() does not add its own pause for a connection still open. Host,
    // greeting and port are those of the last open.
    close();
    sleepMs(pauseBeforeReconnectMs);
    return open(host_, greeting_, port_) == 0;
}

int LanLink::withReconnection(std::uint8_t attempts, bool& errorFlag, const std::function<bool()>& attempt) {
    // Under the LAN rules the line is recovered only before a further attempt: three failed
    // attempts mean two reconnections, and none after the last.
    switch (retryFrame(attempts, lanRetryRules, attempt, [this] { return reconnect(); })) {
    case RetryOutcome::Done:
        return 0;
    case RetryOutcome::AttemptsSpent:
        // The caller's flag is raised only when all attempts were used. It is never cleared here,
        // so it can collect failures over several blocks.
        errorFlag = true;
        return blockFailed;
    case RetryOutcome::RecoveryFailed:
        // A failed reconnection ends the frame at once with the same result as spent attempts, but
        // leaves the flag alone; the flag is what tells the two apart.
        break;
    }
    return blockFailed;
}

int LanLink::readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                       std::uint8_t bank, std::uint8_t page, const LanBlockContext& context) {
    // The bank has a say in the frame size, not just the 128-byte flag.
    const std::uint16_t frameSize =
        blockFrameSize(lanFrameSizes, FrameSizeFlags{.use128ByteFrames = context.use128ByteFrames}, bank);
    return transferInFrames(length, frameSize, context.sink, [&](std::uint32_t offset, std::uint16_t count) {
        // The retry wraps one frame, not the block, so frames already read are not fetched again.
        // At offset 66 each attempt reads address + 66 into destination + 66, overwriting whatever
        // a failed one left there.
        return withReconnection(blockAttempts, context.errorFlag, [&] {
            return readFrame(destination + offset, address + offset, count, bank, page) == 0;
        });
    });
}

int LanLink::writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                        std::uint8_t bank, std::uint8_t page, const LanBlockContext& context) {
    const std::uint16_t frameSize =
        blockFrameSize(lanFrameSizes, FrameSizeFlags{.use128ByteFrames = context.use128ByteFrames}, bank);
    return transferInFrames(length, frameSize, context.sink, [&](std::uint32_t offset, std::uint16_t count) {
        // A repeated attempt writes the same bytes to the same address, so a frame that arrived
        // but whose acknowledge was lost is simply written twice.
        return withReconnection(blockAttempts, context.errorFlag, [&] {
            return writeFrame(data + offset, address + offset, count, bank, page) == 0;
        });
    });
}

int LanLink::readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                               std::uint8_t device, const LanBlockContext& context) {
    // Extended reads use a fixed frame size of 20 bytes, whatever the context's 128-byte flag
    // says, and have their own number of attempts. The device takes the place of bank and page.
    return transferInFrames(
        length, extendedFrameSize, context.sink, [&](std::uint32_t offset, std::uint16_t count) {
            return withReconnection(extendedReadAttempts, context.errorFlag, [&] {
                return frames_.readExtended(&connection_, destination + offset, address + offset, count,
                                            device) == LinkErrorKind::None;
            });
        });
}
