/*
 * Finds boards by sending one UDP broadcast and listening for answers on the same socket until
 * they stop coming. The socket is bound to the reply port before the request goes out, so an
 * answer cannot arrive ahead of the listener. Each datagram received goes to addDiscoveryReply
 * with its sender's address and pushes the quiet deadline back, but not past the limit for the
 * whole search. The error is set only when the search fails before the listening starts; after
 * that the boards gathered so far are returned.
 */
#include "net/board_discovery.h"

#include "app/clock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Closes the socket whichever way the search ends.
class UdpSocket {
  public:
    UdpSocket() : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    // A copy would close the same descriptor a second time.
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int handle() const { return socket_; }

  private:
    int socket_;
};

// Reads errno, so call it straight after the failing system call, before another call can change
// it.
std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool enable(int socket, int option) {
    const int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, option, &on, sizeof on) == 0;
}

// The address must already be in network byte order, as htonl and inet_pton give it; the port
// comes in host order and is converted here.
sockaddr_in ipv4Address(in_addr_t address, int port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(static_cast<std::uint16_t>(port));
    return result;
}

// Prepares the socket and sends the request; the reason of a failure otherwise.
std::string sendRequest(int socket, const DiscoveryOptions& options) {
    if (socket < 0)
        return systemError("socket");
    if (!enable(socket, SO_REUSEADDR))
        return systemError("setsockopt");
    if (!enable(socket, SO_BROADCAST))
        return systemError("bind failed");
    const sockaddr_in local = ipv4Address(htonl(INADDR_ANY), options.replyPort);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return systemError("bind failed");
    in_addr broadcast{};
    if (::inet_pton(AF_INET, options.broadcastAddress.c_str(), &broadcast) != 1)
        return "sendto: not an IPv4 address: " + options.broadcastAddress;
    const sockaddr_in target = ipv4Address(broadcast.s_addr, options.requestPort);
    const ssize_t sent = ::sendto(socket, discoveryRequest.data(), discoveryRequest.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (sent != static_cast<ssize_t>(discoveryRequest.size()))
        return systemError("sendto");
    return {};
}

} // namespace

DiscoveryResult discoverBoards(const DiscoveryOptions& options) {
    DiscoveryResult result;
    UdpSocket udp;
    result.error = sendRequest(udp.handle(), options);
    if (!result.error.empty()) {
        std::cerr << result.error << '\n';
        return result;
    }

    // A negative setting counts as 0; cast straight to unsigned, -1 would become a wait of about
    // 49 days.
    const Deadline searchEnd(static_cast<unsigned>(std::max(options.longestMs, 0)));
    Deadline quietEnd = std::min(searchEnd, Deadline(static_cast<unsigned>(std::max(options.quietMs, 0))));
    std::array<char, discoveryReplyLimit> datagram{};
    for (;;) {
        const WaitOutcome ready = waitForDescriptorUntil(udp.handle(), Readiness::Readable, quietEnd);
        if (ready != WaitOutcome::Ready)
            break;
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received = ::recvfrom(udp.handle(), datagram.data(), datagram.size(), 0,
                                            reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received < 0)
            continue;
        std::array<char, INET_ADDRSTRLEN> dotted{};
        ::inet_ntop(AF_INET, &sender.sin_addr, dotted.data(), dotted.size());
        addDiscoveryReply(result.boards, dotted.data(), std::string_view(datagram.data(), received));
        // With 3000 and 30000 ms, a reply at 10 s moves the end to 13 s, but one at 29 s leaves
        // only 1 s. A repeated sender extends the wait too.
        quietEnd = std::min(searchEnd, Deadline(static_cast<unsigned>(std::max(options.quietMs, 0))));
    }
    return result;
}
