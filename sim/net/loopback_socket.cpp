/*
 * Wraps TCP sockets for the simulated devices so that reads and accepts are bounded by a time-out.
 * A Listener's accept hands out a raw socket, which the caller gives to a Stream; the Stream then
 * owns it and closes it. Reading waits with poll against a deadline, and a close seen by read or
 * closedWithin is remembered in peerClosed_.
 */
#include "sim/net/loopback_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sim::net {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as a wait without end.
int msLeft(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True also for a hang-up or an error on the socket; the recv or accept that follows tells these
// from real input.
bool waitFor(int socket, int timeoutMs) {
    pollfd entry{socket, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

} // namespace

Stream::~Stream() {
    ::close(socket_);
}

Bytes Stream::read(std::size_t count, int timeoutMs) {
    // One deadline covers the whole read, so a peer sending a byte at a time cannot stretch it.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    Bytes received(count);
    std::size_t got = 0;
    while (got < count && waitFor(socket_, msLeft(deadline))) {
        const ssize_t n = ::recv(socket_, received.data() + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            peerClosed_ = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    received.resize(got);
    return received;
}

bool Stream::closedWithin(int timeoutMs) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // Unread input would make poll return at once each time, so the first byte seen ends the loop
    // with one sleep for the rest of the time.
    while (!peerClosed_) {
        pollfd entry{socket_, POLLIN, 0};
        if (::poll(&entry, 1, msLeft(deadline)) <= 0)
            return false;
        std::uint8_t next = 0;
        const ssize_t n = ::recv(socket_, &next, 1, MSG_PEEK);
        if (n == 0 || (n < 0 && errno != EINTR))
            peerClosed_ = true;
        else if (n > 0) {
            // Input waiting: the peer is still there; it stays unread.
            std::this_thread::sleep_for(std::chrono::milliseconds(msLeft(deadline)));
            return false;
        }
    }
    return true;
}

bool Stream::write(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

Listener::Listener(int port) {
    const int candidate = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(candidate, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (::bind(candidate, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(candidate, 8) != 0 ||
        ::getsockname(candidate, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(candidate);
        return;
    }
    // Set only after each step has succeeded, so when valid() is true, port() holds the real
    // number, also for port 0.
    socket_ = candidate;
    port_ = ntohs(address.sin_port);
}

Listener::~Listener() {
    if (socket_ >= 0)
        ::close(socket_);
}

int Listener::accept(int timeoutMs) {
    if (socket_ < 0 || !waitFor(socket_, timeoutMs))
        return -1;
    return ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
}

} // namespace sim::net
