/*
 * Connects to the panel's network board and keeps track of its unlock. open(int) picks the way: a
 * board that needs a login and is not unlocked goes through openWithLogin(), which tries the plain
 * protocol first and turns to a SecureChannel only when that fails; otherwise the three-argument
 * open() connects and sends the greeting, if there is one. That open() also stores host, greeting
 * and port, which recover() uses again. unlocked_ and unlockTimeMs_ carry the unlock from call to
 * call.
 */
#include "link/lan_link.h"

#include "app/clock.h"
#include "link/frame_codec.h"
#include "link/frame_trace.h"
#include "link/secure_channel.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr unsigned pauseAfterCloseMs = 500;
constexpr unsigned pauseBeforeReconnectMs = 1000;
constexpr unsigned pauseAfterGreetingMs = 100;
constexpr unsigned boardSwitchOverMs = 10'000;
constexpr unsigned pauseBeforeRebootMs = 3000;
constexpr std::string_view rebootCommand = "reboot\r\n";
// The panel's model code: a board that lets it through answers the plain protocol.
constexpr std::uint16_t modelCodeRegister = 0x4005;
constexpr std::size_t modelCodeLength = 5;

// The greeting goes out up to its first space, at most 16 characters.
std::string_view greetingToSend(std::string_view greeting) {
    // Without a space find() gives npos, and the minimum falls back to 16 characters; "ab12 xyz"
    // goes out as "ab12".
    return greeting.substr(0, std::min(greeting.find(' '), std::size_t{LanLink::greetingMaxSent}));
}

} // namespace

LanLink& lanLink() {
    static LanLink programLink;
    return programLink;
}

void LanLink::setBoard(const std::string& host, int port, const std::string& greeting) {
    host_ = host;
    port_ = port;
    greeting_ = greeting;
}

void LanLink::touchUnlock() {
    unlockTimeMs_ = nowMs();
}

void LanLink::expireUnlock() {
    // An unlock exactly 600,000 ms old still holds. Only the flag changes here; a connection that
    // is open stays open.
    if (unlocked_ && nowMs() - unlockTimeMs_ > unlockLifetimeMs)
        unlocked_ = false;
}

int LanLink::open(int) {
    const int result = loginNeeded_ && !unlocked_
                           ? openWithLogin(host_, userName_, password_, port_)
                           // The newer board takes no greeting: its password never goes out in clear.
                           : open(host_, loginNeeded_ ? std::string() : greeting_, port_);
    // lastError_ keeps its old text after a success, so openError_ is cleared explicitly.
    openError_ = result != 0 ? lastError_ : LinkError{};
    return result;
}

LinkTarget LanLink::target(int) const {
    if (host_.empty())
        return {};
    return {LinkTarget::Kind::NetworkHost, host_};
}

void LanLink::close() {
    connection_.close();
}

bool LanLink::recover(RecoveryFor) {
    // Closing here means open() finds no open connection and skips its own 500 ms pause, leaving
    // just the one below. This way never logs in.
    close();
    sleepMs(pauseBeforeReconnectMs);
    return open(host_, greeting_, port_) == 0;
}

int LanLink::open(const std::string& host, const std::string& greeting, int port) {
    if (connection_.isOpen()) {
        connection_.close();
        sleepMs(pauseAfterCloseMs);
    }
    // Each open of an unlocked board restarts the 600 s, even if the connection below then fails.
    if (loginNeeded_ && unlocked_)
        touchUnlock();
    // Stored before connecting, so recover() aims at this board even after a failed attempt. An
    // empty greeting replaces the stored one too.
    setBoard(host, port, greeting);

    if (!connection_.connect(host, port, connectTimeoutMs)) {
        lastError_ = LinkError{connection_.connectFailure(), connection_.lastError()};
        return connectFailed;
    }
    if (greeting.empty())
        return 0;
    const std::string_view word = greetingToSend(greeting);
    // The older board's greeting is the password the installer typed.
    traceRawOut(TraceTransport::Lan, "greeting",
                std::span(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()), "LAN password");
    const long sent = connection_.send(reinterpret_cast<const std::uint8_t*>(word.data()), word.size());
    // A partly sent greeting counts as a failure, just like a negative result.
    if (sent != static_cast<long>(word.size())) {
        lastError_ =
            LinkError{LinkErrorKind::SendFailed,
                      "The password could not be sent to the network board: " + connection_.lastError()};
        // Closed only after the error text was taken from the connection; isConnected() must not
        // report a line whose greeting failed.
        connection_.close();
        return greetingFailed;
    }
    sleepMs(pauseAfterGreetingMs);
    return 0;
}

bool LanLink::boardAnswers() {
    std::array<std::uint8_t, modelCodeLength> modelCode{};
    // A board that keeps the plain protocol closed is the normal case here,
    // not a transfer error: the link's error flag stays as it is.
    bool probeFailed = false;
    const BlockContext context{.errorFlag = probeFailed};
    // The five bytes read are thrown away; only whether the read succeeded matters. The connection
    // must have been opened before.
    return readBlock(modelCode.data(), modelCodeRegister, modelCode.size(), registerBank, 0, context) == 0;
}

int LanLink::openWithLogin(const std::string& host, const std::string& userName, const std::string& password,
                           int port) {
    // The board is probed only once connected. If it answers, it already lets the plain protocol
    // through, and the login and the long switch-over wait are skipped.
    if (open(host, std::string(), port) == 0 && boardAnswers()) {
        close();
        unlocked_ = true;
        touchUnlock();
        return 0;
    }
    // The plain connection is given up before the secure channel connects to the same host and
    // port.
    close();

    SecureChannel channel;
    if (channel.login(host, port, userName, password) != 0) {
        lastError_ =
            LinkError{channel.wrongCredentials() ? LinkErrorKind::WrongCredentials : LinkErrorKind::NoAnswer,
                      "Login to the network board failed: " + channel.lastError()};
        return loginFailed;
    }
    const std::uint8_t unlock = 0x00;
    // The unlock is a single 0x00 byte written to address 0 of the unlock bank; a negative result
    // means it was not accepted.
    if (channel.write(userName, password, &unlock, 0, 1, SecureChannel::unlockBank, 0) < 0) {
        lastError_ = LinkError{LinkErrorKind::NoAnswer,
                               "The network board did not accept the unlock: " + channel.lastError()};
        channel.disconnect();
        return unlockFailed;
    }
    if (channel.disconnect() != 0)
        return unlockFailed;
    unlocked_ = true;
    sleepMs(boardSwitchOverMs);
    // Taken after the 10 s wait, so that the switch-over does not use up part of the unlock's
    // lifetime.
    touchUnlock();
    return 0;
}

int LanLink::rebootBoard(const std::string& host, int port) {
    // The restart is tried only on a board that answers the plain protocol; otherwise nothing is
    // sent.
    if (open(host, std::string(), port) != 0 || !boardAnswers()) {
        close();
        return 1;
    }
    close();
    sleepMs(pauseBeforeRebootMs);
    TcpConnection command;
    // Traced before the connection is tried, so the line appears even when the command port cannot
    // be reached.
    traceRawOut(TraceTransport::Lan, "reboot",
                std::span(reinterpret_cast<const std::uint8_t*>(rebootCommand.data()), rebootCommand.size()));
    // The command uses a connection of its own on the next port, for example 5001 for a board on
    // 5000. A short send counts as not sent.
    const bool sent = command.connect(host, port + 1, connectTimeoutMs) &&
                      command.send(reinterpret_cast<const std::uint8_t*>(rebootCommand.data()),
                                   rebootCommand.size()) == static_cast<long>(rebootCommand.size());
    if (!sent) {
        lastError_ = LinkError{LinkErrorKind::SendFailed,
                               "The restart could not be sent to the network board: " + command.lastError()};
        return 1;
    }
    command.close();
    // Ended only once the command went out; a board that needs the login then gets it at the next
    // open(int).
    unlocked_ = false;
    return 0;
}
