#include "net/ftp_session.h"

#include "link/host_name.h"
#include "text/program_texts.h"

#include <ftplib.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace {

// ftplib resolves names with a blocking call of its own; a numeric address
// keeps it from doing so. Empty when the name cannot be resolved.
std::string numericAddress(const std::string& host, std::string& failure) {
    if (isReservedInvalidName(host)) {
        failure = ProgramText::unknownHost(host);
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0 || !found) {
        failure = ProgramText::unknownHost(host) + " (" + gai_strerror(error) + ")";
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

// The device's reply, without its line end.
std::string lastResponse(NetBuf* control) {
    std::string text = control ? FtpLastResponse(control) : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// ftplib writes to its sockets with write(): a device that hangs up must end
// the session with an error, not the program with SIGPIPE.
void ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

} // namespace

void initFtpLibrary() {
    FtpInit();
}

bool validFtpPort(const std::string& port) {
    int value = 0;
    const char* end = port.data() + port.size();
    const auto [stop, error] = std::from_chars(port.data(), end, value);
    return !port.empty() && port.front() != '-' && error == std::errc() && stop == end && value >= 1 &&
           value <= 65535;
}

FtpSession::FtpSession(const FtpTimeouts& timeouts) : timeouts_(timeouts), limits_(timeouts_) {
    ignoreBrokenPipes();
}

FtpSession::~FtpSession() {
    close();
}

bool FtpSession::connect(const std::string& host, const std::string& port) {
    close();
    failure_.clear();
    if (!validFtpPort(port)) {
        failure_ = "Port \"" + port + "\" is not a number from 1 to 65535";
        return false;
    }
    const std::string address = numericAddress(host, failure_);
    if (address.empty())
        return false;
    NetBuf* control = nullptr;
    if (!FtpConnect((address + ":" + port).c_str(), &control)) {
        const int error = FtpSocketLimits::lastConnectError();
        failure_ =
            "No connection to " + host + ":" + port + ": " +
            (error ? std::generic_category().message(error) : std::string("the device did not answer"));
        return false;
    }
    control_ = control;
    return true;
}

bool FtpSession::step(bool succeeded, const char* what) {
    if (!succeeded)
        failure_ = std::string(what) + " failed: " + (control_ ? lastResponse(control_) : "not connected");
    return succeeded;
}

bool FtpSession::confirmed(const char* what) {
    // ftplib's put and get do not look at the device's closing reply of the
    // transfer: a device that hangs up before it leaves the opening "150" in place.
    const std::string reply = lastResponse(control_);
    if (reply.rfind('2', 0) == 0)
        return true;
    failure_ = std::string(what) + " not confirmed by the device (its last reply: " + reply + ")";
    return false;
}

bool FtpSession::login(const std::string& user, const std::string& password) {
    return step(control_ && FtpLogin(user.c_str(), password.c_str(), control_), "Login");
}

bool FtpSession::changeDirectory(const std::string& directory) {
    return step(control_ && FtpChdir(directory.c_str(), control_), "Changing directory");
}

bool FtpSession::put(const std::string& localPath, const std::string& remoteName, char mode) {
    // ftplib would report the device's last reply for a file it cannot open.
    std::FILE* file = std::fopen(localPath.c_str(), "rb");
    if (!file) {
        failure_ = "Cannot read " + localPath;
        return false;
    }
    std::fclose(file);
    return step(control_ && FtpPut(localPath.c_str(), remoteName.c_str(), mode, control_), "Upload") &&
           confirmed("Upload");
}

bool FtpSession::get(const std::string& localPath, const std::string& remoteName, char mode) {
    return step(control_ && FtpGet(localPath.c_str(), remoteName.c_str(), mode, control_), "Download") &&
           confirmed("Download");
}

bool FtpSession::listNames(const std::string& outputPath) {
    return step(control_ && FtpNlst(outputPath.c_str(), nullptr, control_), "Listing");
}

void FtpSession::close() {
    if (!control_)
        return;
    // ftplib 4 ends a session with FtpQuit; its FtpClose is for data connections.
    FtpQuit(control_);
    control_ = nullptr;
}
