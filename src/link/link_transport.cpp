/*
 * Sends single frames, blocks and extended reads over the stream a derived transport supplies. A
 * block call chooses a frame size and attempt counts; transferBlock then has transferInFrames cut
 * the length into frames and gives retryFrame each one, with the transport's recover to get the
 * line back. The innermost step is a lambda that passes one frame to frames_. Results narrow on
 * the way out: an error kind becomes a bool, then 0 or 1, then the failure code from rules_.
 */
#include "link/link_transport.h"

#include <utility>

namespace {

// Fixed for extended reads, whatever the frame-size rules and flags say: 50 bytes need three
// frames.
constexpr std::uint16_t extendedFrameSize = 20;

} // namespace

// ---------------------------------------------------------------- single frames

int LinkTransport::readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                             std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    // Scrambling needs both the caller's request and the transport's rule; a request alone is
    // dropped without an error.
    return frames_.read(stream(), destination, address, length, bank, page,
                        positionScrambled(positionScramble)) == LinkErrorKind::None
               ? 0
               : -1;
}

int LinkTransport::writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                              std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    return frames_.write(stream(), data, address, length, bank, page, positionScrambled(positionScramble)) ==
                   LinkErrorKind::None
               ? 0
               : -1;
}

// ---------------------------------------------------------------- blocks

LinkTransport::FrameAttempts LinkTransport::blockAttempts(const BlockContext& context) const {
    // A count in the rules overrides the caller's for every frame. Without one, a caller asking
    // for 3 gets 3 attempts on the first frame and 10 on each later one.
    return {rules_.blockFrameAttempts.value_or(context.firstFrameAttempts),
            rules_.blockFrameAttempts.value_or(BlockContext::defaultFrameAttempts)};
}

int LinkTransport::transferBlock(
    std::uint32_t length, std::uint16_t frameSize, FrameAttempts attempts, RecoveryFor frame,
    const BlockContext& context,
    const std::function<bool(std::uint32_t offset, std::uint16_t count)>& attempt) {
    // Kept outside the lambda and captured by reference, so that it carries over from frame to
    // frame.
    std::uint8_t nextFrameAttempts = attempts.firstFrame;
    return transferInFrames(length, frameSize, context.sink, [&](std::uint32_t offset, std::uint16_t count) {
        // The exchange runs once per frame, not once per attempt: counts of 3 and 10 give the
        // frames 3, 10, 10.
        const RetryOutcome outcome = retryFrame(
            std::exchange(nextFrameAttempts, attempts.laterFrames), rules_.retries,
            [&] { return attempt(offset, count); }, [&] { return recover(frame); });
        // Other failed outcomes also end in 1 but leave the flag alone. The context is const, yet
        // the flag can be set because it is a reference.
        if (outcome == RetryOutcome::AttemptsSpent)
            context.errorFlag = true;
        return outcome == RetryOutcome::Done ? 0 : 1;
    });
}

int LinkTransport::readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                             std::uint8_t bank, std::uint8_t page, const BlockContext& context) {
    const bool scrambled = positionScrambled(context.positionScramble);
    const int result = transferBlock(
        length, blockFrameSize(rules_.frameSizes, context.frameSizes, bank), blockAttempts(context),
        RecoveryFor::BlockFrame, context, [&](std::uint32_t offset, std::uint16_t count) {
            // stream() is asked for at each attempt, since a recovery may have replaced the line.
            // Destination and address move by the same offset, so a retry covers the same bytes.
            return frames_.read(stream(), destination + offset, address + offset, count, bank, page,
                                scrambled) == LinkErrorKind::None;
        });
    return result == 0 ? 0 : rules_.blockFailure;
}

int LinkTransport::writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                              std::uint8_t bank, std::uint8_t page, const BlockContext& context) {
    const bool scrambled = positionScrambled(context.positionScramble);
    const int result = transferBlock(
        length, blockFrameSize(rules_.frameSizes, context.frameSizes, bank), blockAttempts(context),
        RecoveryFor::BlockFrame, context, [&](std::uint32_t offset, std::uint16_t count) {
            return frames_.write(stream(), data + offset, address + offset, count, bank, page, scrambled) ==
                   LinkErrorKind::None;
        });
    // Frames written before the failing one are not rolled back, so a failed block may be partly
    // written.
    return result == 0 ? 0 : rules_.blockFailure;
}

int LinkTransport::readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                                     std::uint8_t device, const BlockContext& context) {
    // The context's attempt count, frame-size flags and scramble switch play no part here; its
    // sink and error flag do.
    const int result = transferBlock(
        length, extendedFrameSize, {rules_.extendedReadAttempts, rules_.extendedReadAttempts},
        RecoveryFor::ExtendedReadFrame, context, [&](std::uint32_t offset, std::uint16_t count) {
            return frames_.readExtended(stream(), destination + offset, address + offset, count, device) ==
                   LinkErrorKind::None;
        });
    return result == 0 ? 0 : rules_.extendedReadFailure;
}
