/*
 * Runs a board search against a simulated responder on loopback and checks the list that comes
 * back. Each test prepares the replies, searches once, then compares boards, error text and the
 * number of requests.
 */
#include "net/board_discovery.h"
#include "sim/net/discovery_responder.h"

#include <gtest/gtest.h>

namespace {

DiscoveryOptions loopbackSearch(const sim::net::DiscoveryResponder& responder) {
    DiscoveryOptions options;
    options.broadcastAddress = "127.0.0.1";
    options.requestPort = responder.port();
    options.replyPort = 0;
    options.quietMs = 300;
    return options;
}

TEST(LanDiscovery, EachAnsweringAddressGivesOneEntryInArrivalOrder) {
    const sim::net::DiscoveryResponder responder({
        {"127.0.0.2", "5.11|00704|Office east|5.12|serial-0042"},
        {"127.0.0.3", "err"},
        {"127.0.0.4", "v5.10-without-separators"},
        {"127.0.0.2", "5.00|00702|Second reply|5.00|"},
    });
    const DiscoveryResult result = discoverBoards(loopbackSearch(responder));
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(responder.requests(), 1);
    const std::vector<DiscoveredBoard> expected{
        {"127.0.0.2", "5.11", "00704", "Office east", "5.12", "serial-0042"},
        {"127.0.0.3", "", "", "", "", ""},
        {"127.0.0.4", "v5.10", "", "", "", ""},
    };
    EXPECT_EQ(result.boards, expected);
}

TEST(LanDiscovery, NoBoardGivesAnEmptyList) {
    const sim::net::DiscoveryResponder responder({});
    const DiscoveryResult result = discoverBoards(loopbackSearch(responder));
    // Silence is a valid result: an empty list without an error text.
    EXPECT_TRUE(result.boards.empty());
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(responder.requests(), 1);
}

} // namespace
