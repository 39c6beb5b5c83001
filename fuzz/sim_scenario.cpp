// The simulator's scenario files: the installation (built as vesta-sim
// builds it, without starting it), the older network board and the modem.
// Input: which file, then its text. A file that cannot be used must say so
// with a ScenarioError; any other exception is a finding.
#include "sim/installation.h"
#include "sim/modem/modem_config.h"
#include "sim/net/older_board_scenario.h"
#include "sim/scenario.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 3) {
        case 0: {
            sim::Installation installation(sim::Scenario::fromJson(text));
            break;
        }
        case 1:
            sim::net::olderBoardConfigFromJson(text);
            break;
        default:
            sim::modem::modemConfigFromJson(text);
            break;
        }
    } catch (const sim::ScenarioError&) {
    }
    return 0;
}
