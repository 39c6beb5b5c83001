#pragma once

#include "link/tcp_connection.h"

#include <cstdint>
#include <string>

// The AES-protected request/reply channel of the newer network board, on its
// own connection to the board's port. Every request derives its key from the
// user name and password it is given.
class SecureChannel {
  public:
    static constexpr int connectTimeoutMs = 3000;
    // Where the board answers the login probe, and the bank byte of its unlock.
    static constexpr std::uint32_t loginProbeAddress = 0xFED2;
    static constexpr std::uint8_t unlockBank = 0xF9;

    // Results of read and write besides the counts.
    static constexpr int replyWithoutData = -1;
    static constexpr int exchangeFailed = -2;

    // 0 when connected, -1 otherwise.
    int connect(const std::string& host, int port);
    // Connects and reads the login probe; 0 when the board returned the probe
    // answer, -1 otherwise (the connection is then closed).
    int login(const std::string& host, int port, const std::string& userName, const std::string& password);
    // Reads length bytes: the count copied (never more than length),
    // replyWithoutData, or exchangeFailed when the request could not be sent or
    // no full reply came.
    int read(const std::string& userName, const std::string& password, std::uint8_t* destination,
             std::uint32_t address, std::uint16_t length, std::uint8_t bank, std::uint8_t page);
    // Writes length bytes: 16 (the reply block's size) on success, exchangeFailed otherwise.
    int write(const std::string& userName, const std::string& password, const std::uint8_t* source,
              std::uint32_t address, std::uint16_t length, std::uint8_t bank, std::uint8_t page);
    // Closes the connection; 0, or -1 when there was none.
    int disconnect();

    // What went wrong last, for a trace; never holds a password.
    const std::string& lastError() const { return lastError_; }
    // True when the last login failed because the board's answer did not decrypt to the probe answer.
    bool wrongCredentials() const { return wrongCredentials_; }

  private:
    // Waits up to three times for size bytes without sending the request again.
    bool receiveReply(std::uint8_t* destination, std::size_t size, int waitMs);

    TcpConnection connection_;
    std::string lastError_;
    bool wrongCredentials_ = false;
};
