#include "link/lan_link.h"

#include "app/clock.h"
#include "images/brand_table.h"
#include "link/frame_codec.h"
#include "link/frame_plan.h"
#include "link/lan_frame.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr unsigned pauseBeforeReadMs = 3;
constexpr unsigned pauseBeforeReconnectMs = 1000;
constexpr long replyTimeoutMs = 5000;
constexpr long timeoutPerByteMs = 10;
constexpr std::uint16_t smallFrameSize = 66;
constexpr std::uint16_t largeFrameSize = 128;
constexpr std::uint16_t extendedFrameSize = 20;

} // namespace

// ---------------------------------------------------------------- raw bytes

long LanLink::sendRaw(const std::uint8_t* bytes, std::size_t count) {
    const long sent = connection_.send(bytes, count);
    if (sent < 0)
        lastFailure_ = connection_.lastError();
    return sent;
}

long LanLink::receive(std::uint8_t* buffer, std::size_t count, long timeoutMicroseconds) {
    const long fullMs = std::max(0L, timeoutMicroseconds / 1000);
    // After the first byte, each further wait may last one second plus the
    // sub-second part of the full time-out.
    const long laterWaitMs = 1000 + fullMs % 1000;
    if (connection_.waitReadable(static_cast<int>(fullMs)) != TcpConnection::Wait::Readable) {
        lastFailure_ = "no answer within " + std::to_string(fullMs) + " ms";
        return -1;
    }
    std::size_t received = 0;
    while (received < count) {
        const long got = connection_.readAvailable(buffer + received, count - received);
        if (got == 0)
            return static_cast<long>(received);
        if (got < 0 && got != TcpConnection::nothingWaiting) {
            lastFailure_ = connection_.lastError();
            return -1;
        }
        if (got > 0)
            received += static_cast<std::size_t>(got);
        if (received == count)
            break;
        if (connection_.waitReadable(static_cast<int>(laterWaitMs)) != TcpConnection::Wait::Readable) {
            lastFailure_ =
                "answer of " + std::to_string(received) + " of " + std::to_string(count) + " bytes";
            return -1;
        }
    }
    return static_cast<long>(received);
}

void LanLink::discardWaitingInput() {
    std::array<std::uint8_t, 256> stale{};
    while (connection_.isOpen() && connection_.readAvailable(stale.data(), stale.size()) > 0) {
    }
}

// ---------------------------------------------------------------- single frames

bool LanLink::exchange(std::uint8_t* request, std::size_t requestSize, std::uint8_t* reply,
                       std::size_t replySize, long timeoutMs, bool scrambled) {
    if (!connection_.isOpen()) {
        lastFailure_ = "not connected";
        return false;
    }
    const std::uint8_t key = currentBrand.linkKey;
    // A late answer to an earlier frame must not pass for this one's.
    discardWaitingInput();
    if (scrambled)
        scrambleRequest(std::span(request, requestSize), key, false);
    if (sendRaw(request, requestSize) != static_cast<long>(requestSize))
        return false;
    const long received = receive(reply, replySize, timeoutMs * 1000);
    if (received != static_cast<long>(replySize)) {
        if (received >= 0)
            lastFailure_ = "the board closed the connection";
        return false;
    }
    if (scrambled)
        unscrambleReply(std::span(reply, replySize), key, false);
    return true;
}

int LanLink::readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                       std::uint8_t bank, std::uint8_t page) {
    sleepMs(pauseBeforeReadMs);
    FrameHeader header = buildFrameHeader(FrameDirection::Read, address, length, bank, page);
    std::vector<std::uint8_t> reply(std::size_t{length} + 1);
    if (!exchange(header.data(), header.size(), reply.data(), reply.size(),
                  replyTimeoutMs + timeoutPerByteMs * length, true))
        return -1;
    if (byteSum(std::span(reply).first(length)) != reply.back()) {
        lastFailure_ = "wrong checksum in the answer";
        return -1;
    }
    std::copy_n(reply.begin(), length, destination);
    return 0;
}

int LanLink::writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                        std::uint8_t bank, std::uint8_t page) {
    const FrameHeader header = buildFrameHeader(FrameDirection::Write, address, length, bank, page);
    std::vector<std::uint8_t> request(header.begin(), header.end());
    request.insert(request.end(), data, data + length);
    const std::uint8_t expected = byteSum(std::span(data, length));
    std::uint8_t acknowledge = 0;
    if (!exchange(request.data(), request.size(), &acknowledge, 1, replyTimeoutMs, true))
        return -1;
    if (acknowledge != expected) {
        lastFailure_ = "wrong acknowledge";
        return -1;
    }
    return 0;
}

int LanLink::readExtendedFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                               std::uint8_t device) {
    sleepMs(pauseBeforeReadMs);
    const std::size_t asked = length + extendedReadPreamble;
    FrameHeader header =
        buildExtendedReadHeader(address, static_cast<std::uint8_t>(asked), device, lanExtendedReadBrandPage);
    std::vector<std::uint8_t> reply(asked + 1);
    // The extended read travels unscrambled on the LAN.
    if (!exchange(header.data(), header.size(), reply.data(), reply.size(),
                  replyTimeoutMs + timeoutPerByteMs * static_cast<long>(asked), false))
        return -1;
    if (byteSum(std::span(reply).first(asked)) != reply.back()) {
        lastFailure_ = "wrong checksum in the answer";
        return -1;
    }
    std::copy_n(reply.begin() + extendedReadPreamble, length, destination);
    return 0;
}

// ---------------------------------------------------------------- blocks

int LanLink::withReconnection(std::uint8_t attempts, bool& errorFlag, const std::function<int()>& attempt) {
    for (std::uint8_t tried = 1;; ++tried) {
        if (attempt() == 0)
            return 0;
        if (tried >= attempts) {
            errorFlag = true;
            return blockFailed;
        }
        close();
        sleepMs(pauseBeforeReconnectMs);
        if (open(host_, greeting_, port_) != 0)
            return blockFailed;
    }
}

int LanLink::readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                       std::uint8_t bank, std::uint8_t page, const LanBlockContext& context) {
    const std::uint16_t frameSize = context.use128ByteFrames ? largeFrameSize : smallFrameSize;
    return transferInFrames(length, frameSize, context.sink, [&](std::uint32_t offset, std::uint16_t count) {
        return withReconnection(blockAttempts, context.errorFlag, [&] {
            return readFrame(destination + offset, address + offset, count, bank, page);
        });
    });
}

int LanLink::writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                        std::uint8_t bank, std::uint8_t page, const LanBlockContext& context) {
    const std::uint16_t frameSize = context.use128ByteFrames ? largeFrameSize : smallFrameSize;
    return transferInFrames(length, frameSize, context.sink, [&](std::uint32_t offset, std::uint16_t count) {
        return withReconnection(blockAttempts, context.errorFlag, [&] {
            return writeFrame(data + offset, address + offset, count, bank, page);
        });
    });
}

int LanLink::readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                               std::uint8_t device, const LanBlockContext& context) {
    return transferInFrames(
        length, extendedFrameSize, context.sink, [&](std::uint32_t offset, std::uint16_t count) {
            return withReconnection(extendedReadAttempts, context.errorFlag, [&] {
                return readExtendedFrame(destination + offset, address + offset, count, device);
            });
        });
}
