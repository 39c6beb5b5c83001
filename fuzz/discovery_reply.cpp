// Replies to the network board search. Input: replies separated by zero
// bytes; they come from four senders in turn.
#include "net/board_discovery.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<DiscoveredBoard> boards;
    std::size_t start = 0;
    for (int sender = 0; start <= input.size(); ++sender) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        // The search receives at most this many bytes of one datagram.
        const std::string_view reply = input.substr(start, std::min(end - start, discoveryReplyLimit));
        addDiscoveryReply(boards, "192.168.1." + std::to_string(sender % 4 + 10), reply);
        start = end + 1;
    }
    return 0;
}
