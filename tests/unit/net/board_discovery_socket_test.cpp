/*
 * discoverBoards runs here against real UDP sockets on the local machine. OccupiedPort supplies a
 * port number that is taken while the object lives and released once it is gone. A result with no
 * boards is told apart by its error text: filled when the search could not run, empty when nobody
 * answered.
 */
#include "net/board_discovery.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A UDP port held without address reuse, so that nobody else can bind it.
class OccupiedPort {
  public:
    OccupiedPort() : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        // The port stays zero, so bind lets the kernel pick a free one, and getsockname then tells
        // which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // getsockname reads this as the buffer's size before it writes the real length back.
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~OccupiedPort() { ::close(socket_); }
    int port() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
};

TEST(BoardDiscovery, ABusyReplyPortEndsTheSearchWithAnEmptyListAndAReason) {
    // The object must outlive the search, since its destructor frees the port.
    const OccupiedPort busy;
    DiscoveryOptions options;
    options.broadcastAddress = "127.0.0.1";
    options.replyPort = busy.port();
    const DiscoveryResult result = discoverBoards(options);
    EXPECT_TRUE(result.boards.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(result.error.rfind("bind failed: ", 0), 0u) << result.error;
}

TEST(BoardDiscovery, ABroadcastAddressThatIsNotIpv4IsReported) {
    DiscoveryOptions options;
    options.broadcastAddress = "255.255.255";
    options.replyPort = 0;
    const DiscoveryResult result = discoverBoards(options);
    EXPECT_TRUE(result.boards.empty());
    EXPECT_NE(result.error.find("255.255.255"), std::string::npos) << result.error;
}

TEST(BoardDiscovery, NoAnswerGivesAnEmptyListAfterTheQuietTime) {
    DiscoveryOptions options;
    options.broadcastAddress = "127.0.0.1";
    // The temporary is destroyed at the end of this statement, which closes its socket; only the
    // number is kept.
    options.requestPort = OccupiedPort().port(); // nobody listens there any more
    options.replyPort = 0;
    options.quietMs = 200;
    const DiscoveryResult result = discoverBoards(options);
    EXPECT_TRUE(result.boards.empty());
    EXPECT_TRUE(result.error.empty()) << result.error;
}

} // namespace
