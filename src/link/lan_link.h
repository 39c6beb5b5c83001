#pragma once

#include "link/link_transport.h"
#include "link/tcp_connection.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The LAN's rules: no position scramble, 66- or 128-byte frames, three
// attempts per block frame and four per extended-read frame, reconnecting
// before each further attempt; a failed block gives 0xFF.
inline constexpr TransportRules lanTransportRules{.frames = lanFrameRules,
                                                  .frameSizes = lanFrameSizes,
                                                  .retries = lanRetryRules,
                                                  .positionScramble = false,
                                                  .blockFrameAttempts = 3,
                                                  .extendedReadAttempts = 4,
                                                  .blockFailure = 0xFF,
                                                  .extendedReadFailure = 0xFF};

// The panel link over the panel's network board: one plain TCP connection
// whose frames are XORed with the brand's link key, plus the unlock of the
// newer board through the secure channel. One per process (lanLink()), used
// on the user-interface thread only.
class LanLink final : public LinkTransport {
  public:
    LanLink() : LinkTransport(lanTransportRules) {}

    // Lengths the link state holds; the dialogs refuse longer entries.
    static constexpr std::size_t maxHostLength = 249;
    static constexpr std::size_t maxGreetingLength = 49;
    static constexpr std::size_t maxUserNameLength = 51;
    static constexpr std::size_t maxPasswordLength = 49;

    // Results of open(host, greeting, port).
    static constexpr int connectFailed = 5;
    static constexpr int greetingFailed = 6;
    // Results of openWithLogin besides 0.
    static constexpr int loginFailed = 1;
    static constexpr int unlockFailed = 100;
    // Result of a block whose frame failed.
    static constexpr int blockFailed = lanTransportRules.blockFailure;

    static constexpr int connectTimeoutMs = 3000;
    static constexpr int greetingMaxSent = 16;
    static constexpr std::uint64_t unlockLifetimeMs = 600'000;

    // --- the board, as the settings file and the dialogs give it --------------
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    const std::string& greeting() const { return greeting_; }
    void setBoard(const std::string& host, int port, const std::string& greeting);
    // The newer board's login; the password lives in memory only.
    const std::string& userName() const { return userName_; }
    void setUserName(const std::string& userName) { userName_ = userName; }
    void setPassword(const std::string& password) { password_ = password; }
    // The interface kind: the newer board needs the login.
    bool loginNeeded() const { return loginNeeded_; }
    void setLoginNeeded(bool needed) { loginNeeded_ = needed; }
    // Set by the older board's address dialog when confirmed.
    bool addressConfirmed() const { return addressConfirmed_; }
    void setAddressConfirmed(bool confirmed) { addressConfirmed_ = confirmed; }

    // --- unlock of the newer board ------------------------------------------------
    bool unlocked() const { return unlocked_; }
    // The panel behind the board is being changed: the next open logs in again.
    void forgetUnlock() { unlocked_ = false; }
    // Called once a second: forgets an unlock older than 600 s, so that the
    // next open logs in again.
    void expireUnlock();

    // --- the transport PanelLink uses in LAN mode ------------------------------------
    // Logs in first when the newer board is not unlocked; otherwise connects
    // with the kept host, greeting and port. The COM number is ignored. 0 on success.
    int open(int comPort) override;
    void close() override;
    // Closes, waits and connects again to the kept board; true when connected.
    bool recover(RecoveryFor frame) override;
    ByteStream* stream() override { return &connection_; }
    const LinkError& openError() const override { return openError_; }
    LinkTarget target(int comPort) const override;
    // Why the last connection, frame or login failed, in words the user can act on.
    std::string openFailureText() const { return lastError_.reason; }

    // --- operations of the procedures that speak to the board directly ----------
    // Connects and sends the greeting's first word (at most 16 characters):
    // 0, connectFailed or greetingFailed. Keeps host, greeting and port.
    int open(const std::string& host, const std::string& greeting, int port);
    // Makes the newer board answer the plain protocol, unlocking it through
    // the secure channel when it does not yet: 0, loginFailed or unlockFailed.
    // The plain connection is left closed.
    int openWithLogin(const std::string& host, const std::string& userName, const std::string& password,
                      int port);
    // Sends the bytes as they are: the count sent or -1.
    long sendRaw(const std::uint8_t* bytes, std::size_t count);
    // Receives count bytes: count, the count so far when the board closed the
    // connection, or -1 when a wait expired.
    long receive(std::uint8_t* buffer, std::size_t count, long timeoutMicroseconds);
    // Restarts the board by "reboot\r\n" on port + 1 and ends the unlock:
    // 0, or 1 when the board did not answer or the restart could not be sent.
    int rebootBoard(const std::string& host, int port);

    bool isConnected() const { return connection_.isOpen(); }
    // Why the last connection, frame or login failed, for a support trace.
    // Never holds a password.
    const std::string& lastFailure() const { return lastError_.reason; }

  private:
    // Reads the panel's model code through a block read: does the board let
    // the plain protocol through?
    bool boardAnswers();
    void touchUnlock();

    TcpConnection connection_;
    std::string host_;
    std::string greeting_;
    int port_ = 0;
    std::string userName_;
    std::string password_;
    bool loginNeeded_ = false;
    bool unlocked_ = false;
    std::uint64_t unlockTimeMs_ = 0;
    bool addressConfirmed_ = false;
    LinkError openError_;
};

// The program's LAN link.
LanLink& lanLink();
