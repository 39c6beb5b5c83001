#pragma once

// ftplib waits without limit: on connect, on every reply and on every data
// read or write. While an FtpSocketLimits scope is alive on a thread, every
// connection ftplib makes on that thread (control and data) is bounded: the
// connect by connectMs, each read and write by transferMs.
struct FtpTimeouts {
    int connectMs = 10000;
    int transferMs = 30000;
};

class FtpSocketLimits {
  public:
    explicit FtpSocketLimits(const FtpTimeouts& timeouts);
    ~FtpSocketLimits();
    FtpSocketLimits(const FtpSocketLimits&) = delete;
    FtpSocketLimits& operator=(const FtpSocketLimits&) = delete;

    // The error of this thread's last failed connect (0: none since the scope began).
    static int lastConnectError();
};
