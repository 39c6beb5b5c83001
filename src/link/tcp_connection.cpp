/*
 * Carries bytes over one IPv4 TCP socket, with time-outs that run through the program's clock.
 * connect() resolves the name on a helper thread, connects a non-blocking candidate and stores it
 * in socket_ only on success, in blocking mode. Reads wait with waitReadable() and then take what
 * is there with readAvailable(); readExactly() and readFor() loop over these two with different
 * time rules. socket_ is -1 while nothing is connected, and sending or waiting then fails with a
 * text in lastError_.
 */
#include "link/tcp_connection.h"

#include "app/clock.h"
#include "link/host_name.h"
#include "text/program_texts.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// One name lookup, shared between the waiting caller and the thread that asks
// the resolver; whichever is done last frees it.
struct NameLookup {
    // An eventfd is the signal because waitForDescriptor can wait on it as on a socket. It is -1
    // when it cannot be created, which the caller checks before starting the thread.
    NameLookup() : done(::eventfd(0, EFD_CLOEXEC)) {}
    ~NameLookup() {
        if (done >= 0)
            ::close(done);
    }
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    const int done; // readable once the resolver has answered
    std::string host;
    int result = EAI_FAIL;
    sockaddr_in address{};
};

// Resolves on a helper thread, so that a slow name server cannot hold the
// window beyond the connect time-out: the wait goes through the program's clock.
bool resolveIpv4(const std::string& host, int port, sockaddr_in& address, std::string& error,
                 unsigned timeoutMs) {
    if (isReservedInvalidName(host)) {
        error = ProgramText::unknownHost(host);
        return false;
    }
    auto lookup = std::make_shared<NameLookup>();
    if (lookup->done < 0) {
        error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    lookup->host = host;
    // The lambda holds its own share and reads the host from it: after a time-out the caller
    // returns, and its string may be gone while getaddrinfo still runs.
    std::thread([lookup] {
        addrinfo hints{};
        // Asking for IPv4 only is what makes the cast of ai_addr to sockaddr_in below valid.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        lookup->result = ::getaddrinfo(lookup->host.c_str(), nullptr, &hints, &found);
        if (lookup->result == 0 && found == nullptr)
            lookup->result = EAI_NONAME;
        if (lookup->result == 0)
            lookup->address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        if (found)
            ::freeaddrinfo(found);
        // An eventfd takes eight bytes, and a value of zero would not make it readable.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t signalled = ::write(lookup->done, &one, sizeof one);
    }).detach();
    if (waitForDescriptor(lookup->done, Readiness::Readable, timeoutMs) != WaitOutcome::Ready) {
        error = ProgramText::unknownHost(host);
        return false;
    }
    // The eventfd's write orders the thread's results before this read.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(lookup->done, &count, sizeof count);
    if (lookup->result != 0) {
        error = ProgramText::unknownHost(host) + " (" + ::gai_strerror(lookup->result) + ")";
        return false;
    }
    address = lookup->address;
    // The resolver was given no service, so the port is filled in here, in network byte order: 80
    // becomes the bytes 0 and 80.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

} // namespace

TcpConnection::~TcpConnection() {
    close();
}

// The source gives up its descriptor and keeps -1, so its destructor does not close the socket
// that moved.
TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), peerClosed_(other.peerClosed_),
      lastError_(std::move(other.lastError_)), connectFailure_(other.connectFailure_) {}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
    if (this != &other) {
        close();
        socket_ = std::exchange(other.socket_, -1);
        peerClosed_ = other.peerClosed_;
        lastError_ = std::move(other.lastError_);
        connectFailure_ = other.connectFailure_;
    }
    return *this;
}

void TcpConnection::fail(const std::string& what, int error) {
    lastError_ = what + ": " + std::strerror(error);
}

bool TcpConnection::connect(const std::string& host, int port, int timeoutMs) {
    close();
    lastError_.clear();
    // Stands for failures that set nothing more exact, such as a failed socket().
    connectFailure_ = LinkErrorKind::Refused;
    if (port < 1 || port > 65535) {
        lastError_ = ProgramText::tcpPortOutOfRange(port);
        return false;
    }
    // Connect without blocking so that an unreachable board cannot hold the window for minutes.
    const Deadline deadline(static_cast<unsigned>(std::max(timeoutMs, 0)));
    sockaddr_in address{};
    // The deadline already runs during the lookup: with 5000 ms given and 2000 ms spent on the
    // name, the connect below has 3000 ms left.
    if (!resolveIpv4(host, port, address, lastError_, static_cast<unsigned>(std::max(timeoutMs, 0)))) {
        connectFailure_ = LinkErrorKind::UnknownHost;
        return false;
    }

    const int candidate = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (candidate < 0) {
        fail("socket", errno);
        return false;
    }
    int error = 0;
    if (::connect(candidate, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        error = errno;
        if (error == EINPROGRESS) {
            const WaitOutcome ready =
                waitForDescriptor(candidate, Readiness::Writable, deadline.remainingMs());
            if (ready == WaitOutcome::TimedOut) {
                error = ETIMEDOUT;
            } else if (ready == WaitOutcome::Failed) {
                error = errno;
            } else {
                // Writable means only that the attempt has ended; SO_ERROR tells how, with 0 for
                // connected.
                socklen_t length = sizeof error;
                if (::getsockopt(candidate, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
                    error = errno;
            }
        }
    }
    if (error != 0) {
        if (error == ETIMEDOUT)
            connectFailure_ = LinkErrorKind::TimedOut;
        fail("connect to " + host + ":" + std::to_string(port), error);
        ::close(candidate);
        return false;
    }
    // Back to blocking, so that send() waits for room in the socket buffer and does not fail with
    // EAGAIN.
    const int flags = ::fcntl(candidate, F_GETFL);
    ::fcntl(candidate, F_SETFL, flags & ~O_NONBLOCK);
    // Frames are small request/answer pairs: send each at once.
    const int noDelay = 1;
    ::setsockopt(candidate, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    socket_ = candidate;
    peerClosed_ = false;
    connectFailure_ = LinkErrorKind::None;
    return true;
}

void TcpConnection::close() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

// An error after part of the data went out returns that part, so callers must compare the result
// with count; -1 means nothing was sent.
long TcpConnection::send(const std::uint8_t* data, std::size_t count) {
    if (socket_ < 0) {
        lastError_ = "send: not connected";
        return -1;
    }
    std::size_t sent = 0;
    while (sent < count) {
        // With MSG_NOSIGNAL a closed peer gives the error EPIPE and not a SIGPIPE, which by
        // default ends the program.
        const ssize_t result = ::send(socket_, data + sent, count - sent, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            fail("send", errno);
            return sent > 0 ? static_cast<long>(sent) : -1;
        }
        sent += static_cast<std::size_t>(result);
    }
    return static_cast<long>(sent);
}

TcpConnection::Wait TcpConnection::waitReadable(int timeoutMs) {
    if (socket_ < 0) {
        lastError_ = "receive: not connected";
        return Wait::Failed;
    }
    const WaitOutcome ready =
        waitForDescriptor(socket_, Readiness::Readable, static_cast<unsigned>(std::max(timeoutMs, 0)));
    if (ready == WaitOutcome::Failed) {
        fail("poll", errno);
        return Wait::Failed;
    }
    if (ready == WaitOutcome::TimedOut)
        return Wait::TimedOut;
    // A reset or hang-up still reads (0 or an error), which tells the caller what happened.
    return Wait::Readable;
}

long TcpConnection::readAvailable(std::uint8_t* destination, std::size_t count) {
    if (socket_ < 0) {
        lastError_ = "receive: not connected";
        return -1;
    }
    for (;;) {
        // The socket is blocking, so MSG_DONTWAIT is needed to return at once when no data is
        // there.
        const ssize_t result = ::recv(socket_, destination, count, MSG_DONTWAIT);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return nothingWaiting;
            fail("receive", errno);
            return -1;
        }
        // A request for zero bytes can also return 0, so only a larger one shows that the peer has
        // closed.
        if (result == 0 && count > 0)
            peerClosed_ = true;
        return static_cast<long>(result);
    }
}

// One deadline covers all the bytes. The count comes back short after a time-out, an error or a
// closed peer, and does not itself tell which.
std::size_t TcpConnection::readExactly(std::uint8_t* destination, std::size_t count, int timeoutMs) {
    const Deadline deadline(static_cast<unsigned>(std::max(timeoutMs, 0)));
    std::size_t received = 0;
    while (received < count) {
        if (waitReadable(static_cast<int>(deadline.remainingMs())) != Wait::Readable)
            break;
        const long got = readAvailable(destination + received, count - received);
        if (got == nothingWaiting)
            continue;
        if (got <= 0)
            break;
        received += static_cast<std::size_t>(got);
    }
    return received;
}

void TcpConnection::discardInput() {
    std::uint8_t stale[256];
    // Takes up to 256 bytes at a time without waiting and ends at the first read that brings none,
    // be it for an empty queue, a closed peer or an error.
    while (isOpen() && readAvailable(stale, sizeof stale) > 0) {
    }
}

long TcpConnection::readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) {
    // The wait starts anew after each read, so an answer in pieces may take longer than timeoutMs
    // in all. Later waits are 1000 ms plus the part of timeoutMs below a full second: 2500 gives
    // 1500, and 300 gives 1300.
    const unsigned laterWaitMs = 1000 + timeoutMs % 1000;
    std::size_t received = 0;
    unsigned waitMs = timeoutMs;
    while (received < count) {
        const Wait wait = waitReadable(static_cast<int>(waitMs));
        if (wait == Wait::Failed)
            return -1;
        // A time-out is not reported as -1: the bytes so far are returned, and lastError_ tells
        // how many came.
        if (wait == Wait::TimedOut) {
            lastError_ = "answer of " + std::to_string(received) + " of " + std::to_string(count) + " bytes";
            break;
        }
        const long got = readAvailable(destination + received, count - received);
        if (got == -1)
            return -1;
        if (got == 0)
            break; // the peer closed the connection
        if (got > 0)
            received += static_cast<std::size_t>(got);
        waitMs = laterWaitMs;
    }
    return static_cast<long>(received);
}
