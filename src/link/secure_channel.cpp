#include "link/secure_channel.h"

#include "images/device_secrets.h"
#include "link/lan_frame.h"
#include "link/secure_cipher.h"
#include "link/secure_reply.h"

#include <vector>

namespace {

constexpr int replyWaits = 3;
constexpr int replyWaitBaseMs = 4000;
constexpr int replyWaitPerByteMs = 10;

int replyWaitMs(std::size_t size) {
    return static_cast<int>(size) * replyWaitPerByteMs + replyWaitBaseMs;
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
    wrongCredentials_ = false;
    if (connect(host, port) != 0)
        return -1;
    std::uint8_t probe = 0;
    const int received = read(userName, password, &probe, loginProbeAddress, 1, 0, 0);
    if (received >= 1 && probe == device_secrets::loginProbeAnswer)
        return 0;
    // A reply that does not decrypt to the probe answer was made with another key.
    if (received != exchangeFailed) {
        wrongCredentials_ = true;
        lastError_ = "wrong user name or password";
    }
    disconnect();
    return -1;
}

int SecureChannel::read(const std::string& userName, const std::string& password, std::uint8_t* destination,
                        std::uint32_t address, std::uint16_t length, std::uint8_t bank, std::uint8_t page) {
    const SecureCipher cipher(userName, password);
    const FrameHeader header = buildSecureHeader(FrameDirection::Read, address, length, bank, page);
    const std::vector<std::uint8_t> request = cipher.seal(header);
    if (connection_.send(request.data(), request.size()) != static_cast<long>(request.size())) {
        lastError_ = connection_.lastError();
        return exchangeFailed;
    }
    std::vector<std::uint8_t> reply(SecureCipher::sealedSize(length));
    if (!receiveReply(reply.data(), reply.size(), replyWaitMs(reply.size())))
        return exchangeFailed;
    const int copied = SecureReply::openRead(cipher, reply, destination, length);
    if (copied == SecureReply::withoutData) {
        lastError_ = "secure reply without data";
        return replyWithoutData;
    }
    return copied == SecureReply::malformed ? exchangeFailed : copied;
}

int SecureChannel::write(const std::string& userName, const std::string& password, const std::uint8_t* source,
                         std::uint32_t address, std::uint16_t length, std::uint8_t bank, std::uint8_t page) {
    const SecureCipher cipher(userName, password);
    const FrameHeader header = buildSecureHeader(FrameDirection::Write, address, length, bank, page);
    std::vector<std::uint8_t> plain(header.begin(), header.end());
    plain.insert(plain.end(), source, source + length);
    const std::vector<std::uint8_t> request = cipher.seal(plain);
    if (connection_.send(request.data(), request.size()) != static_cast<long>(request.size())) {
        lastError_ = connection_.lastError();
        return exchangeFailed;
    }
    std::vector<std::uint8_t> reply(SecureCipher::blockSize);
    if (!receiveReply(reply.data(), reply.size(), replyWaitMs(request.size())))
        return exchangeFailed;
    if (!SecureReply::writeAccepted(cipher, reply)) {
        lastError_ = "secure write reply with a bad pad byte";
        return exchangeFailed;
    }
    return static_cast<int>(SecureCipher::blockSize);
}

int SecureChannel::disconnect() {
    if (!connection_.isOpen())
        return -1;
    connection_.close();
    return 0;
}

bool SecureChannel::receiveReply(std::uint8_t* destination, std::size_t size, int waitMs) {
    std::size_t received = 0;
    for (int wait = 0; wait < replyWaits && received < size; ++wait) {
        received += connection_.readExactly(destination + received, size - received, waitMs);
        if (connection_.peerClosed())
            break;
    }
    if (received == size)
        return true;
    lastError_ = connection_.peerClosed() ? "secure reply cut short: the board closed the connection"
                                          : "no secure reply from the board";
    return false;
}
