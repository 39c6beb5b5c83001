#pragma once

#include <string>
#include <string_view>
#include <vector>

// One network board that answered the discovery broadcast.
struct DiscoveredBoard {
    std::string ipAddress;    // sender of the reply, dotted decimal
    std::string panelVersion; // reply field 1
    std::string model;        // reply field 2
    std::string description;  // reply field 3
    std::string boardVersion; // reply field 4
    std::string extra;        // everything after the fourth separator; kept, not shown

    friend bool operator==(const DiscoveredBoard&, const DiscoveredBoard&) = default;
};

struct DiscoveryOptions {
    static constexpr const char* defaultBroadcastAddress = "255.255.255.255";
    static constexpr const char* broadcastAddressKey = "/ip_features/broadcast";

    std::string broadcastAddress = defaultBroadcastAddress;
    int requestPort = 7000;
    int replyPort = 7001; // 0 lets the system choose
    // The search ends after this long without a reply...
    int quietMs = 3000;
    // ...and at the latest after this long, so that a chattering device cannot hold the window.
    int longestMs = 30000;
};

struct DiscoveryResult {
    std::vector<DiscoveredBoard> boards; // in arrival order, one per address
    std::string error;                   // why the search could not run; empty when it did
};

// The request every board answers.
inline constexpr std::string_view discoveryRequest = "hello_netvorar";
inline constexpr std::size_t discoveryReplyLimit = 2048;

// Broadcasts the request and collects the replies. A socket failure ends the
// search with the boards found so far (none) and the reason in error.
DiscoveryResult discoverBoards(const DiscoveryOptions& options);

// The entry a reply gives: an "err" reply leaves the fields empty; otherwise
// newlines are removed, the text is split at its first four "|" and each
// field is cut to its width.
DiscoveredBoard parseDiscoveryReply(std::string_view senderAddress, std::string_view reply);

// Adds the reply's entry unless its sender is listed already. True when added.
bool addDiscoveryReply(std::vector<DiscoveredBoard>& boards, std::string_view senderAddress,
                       std::string_view reply);
