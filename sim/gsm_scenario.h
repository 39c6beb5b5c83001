#pragma once

#include "sim/bytes.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A scenario the GSM communicator has active for a user code.
struct GsmScenario {
    std::string code; // decimal digits, at most 6
    std::string name; // up to 16 characters; padded with blanks in the reply
};

// The GSM communicator's answer on the serial line, outside the frame
// protocol, to "which scenario is active for this user code": request 0x02,
// six code bytes (digit values, 0xFF after the code), their sum; reply 22
// bytes: the scenario's number (0xFF for none or an unknown code), four
// unused bytes, the 16-character name, the sum of the 21 bytes before it.
namespace gsm_scenario {

constexpr std::size_t kRequestSize = 8;
constexpr std::size_t kReplySize = 22;

// The reply when `request` (8 raw bytes) is a scenario request; nullopt otherwise.
std::optional<Bytes> reply(const Bytes& request, const std::vector<GsmScenario>& scenarios);

// The scenario file's "gsmScenarios": {"0001": "name", ...}.
std::vector<GsmScenario> fromJson(const nlohmann::json& value, const std::string& where);

} // namespace gsm_scenario
} // namespace sim
