#pragma once

#include "sim/net/network_board.h"

#include <string>
#include <string_view>

namespace sim::net {

// An older network board scenario (JSON, comments allowed): its port and
// greeting, and its firmware loader (see OlderLoaderConfig). Throws ScenarioError.
//
//   { "port": 47004, "greeting": "older", "identity": "00 1a 2b 3c 4d 5e", "queryBadSum": false,
//     "switchOver": "answer",            // or "close", "otherAnswer"
//     "faults": [{"phase": "firmware", "block": 10, "kind": "wrongSum"}] }  // or silence, close
BoardConfig olderBoardConfigFromJson(std::string_view text);
BoardConfig olderBoardConfigFromFile(const std::string& path);

} // namespace sim::net
