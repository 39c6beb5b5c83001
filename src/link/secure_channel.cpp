/*
 * Carries reads and writes over one TCP connection as encrypted request and reply pairs. Each
 * exchange builds a cipher from the credentials it is given, seals a header (and the data of a
 * write), sends it once, waits for a reply whose size is known beforehand and lets SecureReply
 * interpret it. login connects and then tests the credentials with a one-byte read, while connect
 * alone tests nothing. Failed exchanges leave their reason in lastError_, which also goes on the
 * support trace when an answer is at fault.
 */
#include "link/secure_channel.h"

#include "images/device_secrets.h"
#include "link/frame_trace.h"
#include "link/lan_frame.h"
#include "link/secure_cipher.h"
#include "link/secure_reply.h"

#include <vector>

namespace {

constexpr int replyWaits = 3;
constexpr int replyWaitBaseMs = 4000;
constexpr int replyWaitPerByteMs = 10;

// The length of one wait, not of the whole exchange: 16 bytes give 16 * 10 + 4000 = 4160 ms, so
// three full waits come to 12480 ms.
int replyWaitMs(std::size_t size) {
    return static_cast<int>(size) * replyWaitPerByteMs + replyWaitBaseMs;
}

// The secure channel on the support trace: its decrypted header and the sizes
// on the wire only. Its data may be anything the debug page moves, and what
// it carries is protected for a reason: never shown.
constexpr std::string_view secureData = "secure channel";

TraceLine secureLine(TraceDirection direction, const FrameHeader& header, std::uint8_t bank,
                     std::uint32_t address, std::size_t length, std::size_t sealedSize) {
    TraceLine line;
    line.direction = direction;
    line.transport = TraceTransport::Secure;
    line.what = header[0] == 0x01 ? "write" : "read";
    line.header = TraceHeader{header[0], bank, header[1], address};
    line.length = length;
    line.sealedSize = sealedSize;
    // Set here for both directions, because the callers attach the plain data to the line
    // afterwards.
    line.maskedBecause = secureData;
    return line;
}

void traceSecureRequest(const FrameHeader& header, std::uint8_t bank, std::uint32_t address,
                        std::uint16_t length, std::size_t sealedSize, std::span<const std::uint8_t> data) {
    if (!supportTrace().isOn())
        return;
    TraceLine line = secureLine(TraceDirection::Out, header, bank, address, length, sealedSize);
    line.data = data;
    supportTrace().record(std::move(line));
}

// `length`: the data bytes the answer brought; `sealedSize`: 0 when none came.
void traceSecureAnswer(const FrameHeader& header, std::uint8_t bank, std::uint32_t address,
                       std::size_t length, std::size_t sealedSize, int waitMs, std::string outcome,
                       std::span<const std::uint8_t> data = {}) {
    if (!supportTrace().isOn())
        return;
    TraceLine line = secureLine(TraceDirection::In, header, bank, address, length, sealedSize);
    line.waitMs = static_cast<unsigned>(waitMs);
    line.outcome = std::move(outcome);
    line.data = data;
    supportTrace().record(std::move(line));
}

} // namespace

int SecureChannel::connect(const std::string& host, int port) {
    if (connection_.connect(host, port, connectTimeoutMs))
        return 0;
    lastError_ = connection_.lastError();
    return -1;
}

int SecureChannel::login(const std::string& host, int port, const std::string& userName,
                         const std::string& password) {
    // Cleared before connecting, so that a board that cannot be reached is not reported with the
    // verdict of an earlier login.
    wrongCredentials_ = false;
    if (connect(host, port) != 0)
        return -1;
    std::uint8_t probe = 0;
    // One byte from bank 0, page 0. The board's sealed answer is then expected to be a single
    // 16-byte block.
    const int received = read(userName, password, &probe, loginProbeAddress, 1, 0, 0);
    if (received >= 1 && probe == device_secrets::loginProbeAnswer)
        return 0;
    // A reply that does not decrypt to the probe answer was made with another key.
    if (received != exchangeFailed) {
        wrongCredentials_ = true;
        lastError_ = "wrong user name or password";
    }
    // Only a successful login leaves the connection open for the reads and writes that follow.
    // Closing does not touch lastError_.
    disconnect();
    return -1;
}

// destination must have room for length bytes, though fewer may be filled: the result says how
// many. A failed read does not disconnect; that is left to the caller.
int SecureChannel::read(const std::string& userName, const std::string& password, std::uint8_t* destination,
                        std::uint32_t address, std::uint16_t length, std::uint8_t bank, std::uint8_t page) {
    const SecureCipher cipher(userName, password);
    const FrameHeader header = buildSecureHeader(FrameDirection::Read, address, length, bank, page);
    const std::vector<std::uint8_t> request = cipher.seal(header);
    traceSecureRequest(header, bank, address, length, request.size(), {});
    // A partial send is a failure as well. The request is already on the trace by now, but no
    // answer line follows it.
    if (connection_.send(request.data(), request.size()) != static_cast<long>(request.size())) {
        lastError_ = connection_.lastError();
        return exchangeFailed;
    }
    // The exact size must be known before receiving, as receiveReply waits for all of it. Padding
    // adds at least one byte: a length of 15 needs 16 bytes, 16 needs 32 and 20 also needs 32.
    std::vector<std::uint8_t> reply(SecureCipher::sealedSize(length));
    const int waitMs = replyWaitMs(reply.size());
    if (!receiveReply(reply.data(), reply.size(), waitMs)) {
        traceSecureAnswer(header, bank, address, 0, 0, waitMs, lastError_);
        return exchangeFailed;
    }
    const int copied = SecureReply::openRead(cipher, reply, destination, length);
    // Kept apart from exchangeFailed because login draws a different conclusion from each.
    if (copied == SecureReply::withoutData) {
        lastError_ = "secure reply without data";
        traceSecureAnswer(header, bank, address, 0, reply.size(), waitMs, lastError_);
        return replyWithoutData;
    }
    if (copied == SecureReply::malformed) {
        lastError_ = "secure reply of no whole number of blocks";
        traceSecureAnswer(header, bank, address, 0, reply.size(), waitMs, lastError_);
        return exchangeFailed;
    }
    traceSecureAnswer(header, bank, address, static_cast<std::size_t>(copied), reply.size(), waitMs, "ok",
                      std::span(destination, static_cast<std::size_t>(copied)));
    return copied;
}

// The result on success is the size of the reply block, not the number of data bytes written, so
// it must not be compared with length.
int SecureChannel::write(const std::string& userName, const std::string& password, const std::uint8_t* source,
                         std::uint32_t address, std::uint16_t length, std::uint8_t bank, std::uint8_t page) {
    const SecureCipher cipher(userName, password);
    const FrameHeader header = buildSecureHeader(FrameDirection::Write, address, length, bank, page);
    // Header and data are sealed as one message, with a single run of padding after the data.
    std::vector<std::uint8_t> plain(header.begin(), header.end());
    plain.insert(plain.end(), source, source + length);
    const std::vector<std::uint8_t> request = cipher.seal(plain);
    traceSecureRequest(header, bank, address, length, request.size(), std::span(source, length));
    if (connection_.send(request.data(), request.size()) != static_cast<long>(request.size())) {
        lastError_ = connection_.lastError();
        return exchangeFailed;
    }
    std::vector<std::uint8_t> reply(SecureCipher::blockSize);
    // The reply is one block whatever was written, so the wait grows with the request instead: 48
    // sealed bytes give 4480 ms.
    const int waitMs = replyWaitMs(request.size());
    if (!receiveReply(reply.data(), reply.size(), waitMs)) {
        traceSecureAnswer(header, bank, address, 0, 0, waitMs, lastError_);
        return exchangeFailed;
    }
    if (!SecureReply::writeAccepted(cipher, reply)) {
        lastError_ = "secure write reply with a bad pad byte";
        traceSecureAnswer(header, bank, address, 0, reply.size(), waitMs, lastError_);
        return exchangeFailed;
    }
    traceSecureAnswer(header, bank, address, 0, reply.size(), waitMs, "ok");
    return static_cast<int>(SecureCipher::blockSize);
}

// The -1 for a connection that is not open is harmless to login, which ignores it.
int SecureChannel::disconnect() {
    if (!connection_.isOpen())
        return -1;
    connection_.close();
    return 0;
}

// Bytes from one wait are kept for the next: if 20 of 32 arrive first, the second wait asks for 12
// and stores them at offset 20. On failure destination may be partly filled.
bool SecureChannel::receiveReply(std::uint8_t* destination, std::size_t size, int waitMs) {
    std::size_t received = 0;
    for (int wait = 0; wait < replyWaits && received < size; ++wait) {
        received += connection_.readExactly(destination + received, size - received, waitMs);
        // Further waits are pointless once the board has closed, but a reply that was already
        // complete still counts, as the size is checked after the loop.
        if (connection_.peerClosed())
            break;
    }
    if (received == size)
        return true;
    lastError_ = connection_.peerClosed() ? "secure reply cut short: the board closed the connection"
                                          : "no secure reply from the board";
    return false;
}
