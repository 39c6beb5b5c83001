#pragma once

#include "net/ftp_socket_limits.h"

#include <string>

struct NetBuf;

// One FTP session of ftplib on the calling thread, with bounded connect and
// transfer times. A session is never shared between threads. Each step
// returns true on success; failure() then tells why, for the user (it never
// holds a password).
class FtpSession {
  public:
    explicit FtpSession(const FtpTimeouts& timeouts);
    // Ends the session if it is still open.
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Host name or IPv4 address, and the port as typed (decimal 1..65535).
    bool connect(const std::string& host, const std::string& port);
    bool login(const std::string& user, const std::string& password);
    bool changeDirectory(const std::string& directory);
    // mode: 'I' binary, 'A' text.
    bool put(const std::string& localPath, const std::string& remoteName, char mode);
    bool get(const std::string& localPath, const std::string& remoteName, char mode);
    // The names of the current remote directory into a local file, one a line.
    bool listNames(const std::string& outputPath);
    void close();

    bool connected() const { return control_ != nullptr; }
    const std::string& failure() const { return failure_; }

  private:
    bool step(bool succeeded, const char* what);
    // Whether the device confirmed the transfer just made ("2xx" after it).
    bool confirmed(const char* what);

    FtpTimeouts timeouts_;
    FtpSocketLimits limits_;
    NetBuf* control_ = nullptr;
    std::string failure_;
};

// Prepares ftplib; harmless to repeat.
void initFtpLibrary();

// A port as typed: a decimal number from 1 to 65535 and nothing else.
bool validFtpPort(const std::string& port);
