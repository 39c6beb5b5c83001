#include "net/ftp_socket_limits.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

namespace {

thread_local const FtpTimeouts* activeTimeouts = nullptr;
thread_local int connectError = 0;

timeval asTimeval(int milliseconds) {
    return {milliseconds / 1000, (milliseconds % 1000) * 1000};
}

// A non-blocking connect waited for at most `milliseconds`.
int connectWithin(int socket, const sockaddr* address, socklen_t length, int milliseconds) {
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return -1;
    int result = connect(socket, address, length);
    if (result != 0 && errno == EINPROGRESS) {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + std::chrono::milliseconds(milliseconds);
        pollfd wanted{socket, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            const auto left =
                duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
            ready = poll(&wanted, 1, left > 0 ? int(left) : 0);
            if (ready >= 0 || errno != EINTR)
                break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (ready == 0)
            error = ETIMEDOUT;
        else if (ready < 0)
            error = errno;
        else if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        result = error == 0 ? 0 : -1;
        errno = error;
    }
    const int savedErrno = errno;
    fcntl(socket, F_SETFL, flags);
    errno = savedErrno;
    return result;
}

} // namespace

FtpSocketLimits::FtpSocketLimits(const FtpTimeouts& timeouts) {
    activeTimeouts = &timeouts;
    connectError = 0;
}

FtpSocketLimits::~FtpSocketLimits() {
    activeTimeouts = nullptr;
}

int FtpSocketLimits::lastConnectError() {
    return connectError;
}

// ftplib's own calls to connect(), read() and write() land here: the build
// renames the symbols in the copy of the library the program links (see
// library.cmake).
extern "C" int vesta_ftplib_connect(int socket, const sockaddr* address, socklen_t length) {
    const FtpTimeouts* timeouts = activeTimeouts;
    if (!timeouts)
        return connect(socket, address, length);
    if (connectWithin(socket, address, length, timeouts->connectMs) != 0) {
        connectError = errno;
        return -1;
    }
    const timeval transfer = asTimeval(timeouts->transferMs);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &transfer, sizeof transfer);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &transfer, sizeof transfer);
    return 0;
}

// ftplib repeats a read or write that failed with EAGAIN, which is how a
// socket time-out ends it: report the time-out as such, so that ftplib gives up.
namespace {

ssize_t timedOutAsError(ssize_t result) {
    if (result < 0 && activeTimeouts && (errno == EAGAIN || errno == EWOULDBLOCK))
        errno = ETIMEDOUT;
    return result;
}

} // namespace

extern "C" ssize_t vesta_ftplib_read(int descriptor, void* buffer, size_t count) {
    return timedOutAsError(read(descriptor, buffer, count));
}

extern "C" ssize_t vesta_ftplib_write(int descriptor, const void* buffer, size_t count) {
    return timedOutAsError(write(descriptor, buffer, count));
}
