#pragma once

#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <vector>

namespace sim::net {

// One datagram a board sends back to a discovery request.
struct DiscoveryReply {
    std::string fromAddress; // a loopback address (127.x.y.z) the reply is sent from
    std::string text;        // five fields separated by "|", or "err...", or anything else
};

// The newer boards of a network as the discovery broadcast finds them: it
// listens on 127.0.0.1 and answers each "hello_netvorar" with its replies,
// in order, to the sender's address and port.
class DiscoveryResponder {
  public:
    explicit DiscoveryResponder(std::vector<DiscoveryReply> replies);
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    int port() const { return port_; }
    int requests() const { return requests_; }

  private:
    void run();
    void answer(const sockaddr_in& requester);

    const std::vector<DiscoveryReply> replies_;
    int socket_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace sim::net
