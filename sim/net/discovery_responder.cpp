/*
 * Answers discovery datagrams on a loopback UDP port with a fixed list of replies. The constructor
 * binds the socket and starts a thread, which waits for a request and then sends each reply
 * through a short-lived socket of its own. The list is const, so the thread reads it without a
 * lock; the request counter and the stop flag are atomic because other threads use them.
 */
#include "sim/net/discovery_responder.h"

#include <arpa/inet.h>
#include <array>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace sim::net {
namespace {

constexpr std::string_view kRequest = "hello_netvorar";
// Bounds how long the destructor waits for an idle thread to notice stopping_.
constexpr int kPollMs = 50;

sockaddr_in loopback(const std::string& address, int port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &result.sin_addr);
    return result;
}

} // namespace

DiscoveryResponder::DiscoveryResponder(std::vector<DiscoveryReply> replies) : replies_(std::move(replies)) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback("127.0.0.1", 0);
    socklen_t length = sizeof address;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

DiscoveryResponder::~DiscoveryResponder() {
    stopping_ = true;
    // The thread polls the socket, so it must have ended before the close.
    thread_.join();
    ::close(socket_);
}

void DiscoveryResponder::run() {
    std::array<char, 256> datagram{};
    while (!stopping_) {
        pollfd entry{socket_, POLLIN, 0};
        if (::poll(&entry, 1, kPollMs) <= 0)
            continue;
        sockaddr_in requester{};
        socklen_t length = sizeof requester;
        const ssize_t received = ::recvfrom(socket_, datagram.data(), datagram.size(), 0,
                                            reinterpret_cast<sockaddr*>(&requester), &length);
        // The whole datagram must match: a trailing newline is enough to have it ignored.
        if (received < 0 || std::string_view(datagram.data(), received) != kRequest)
            continue;
        ++requests_;
        answer(requester);
    }
}

void DiscoveryResponder::answer(const sockaddr_in& requester) {
    for (const DiscoveryReply& reply : replies_) {
        // Each board answers from its own address.
        const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Port 0 gives the reply a source port of its own, not the one the request was sent to. An
        // address that cannot be bound skips just that reply.
        const sockaddr_in from = loopback(reply.fromAddress, 0);
        if (::bind(sender, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0)
            ::sendto(sender, reply.text.data(), reply.text.size(), 0,
                     reinterpret_cast<const sockaddr*>(&requester), sizeof requester);
        ::close(sender);
    }
}

} // namespace sim::net
