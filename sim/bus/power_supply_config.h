#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sim::bus {

// A mailbox request the power supply answers wrongly: the `request`-th request
// announced to it (counted from 1) and the `count` - 1 after it.
struct MailboxFault {
    enum class Kind {
        NoAnswer, // the status never shows the answer ready
        BadSum,   // a read's final sum, or the header sum of any other answer, off by one
        BadCode,  // a command's answer byte 0 is not 0xC7 (its header sum still right)
        BadByte3, // a command's answer byte 3 is not 0 (its header sum still right)
    };
    int request = 1;
    Kind kind = Kind::NoAnswer;
    int count = 1;
};

// The power supply behind the panel's mailbox (bank 75).
struct PowerSupplyConfig {
    std::uint8_t model = 0x3C;    // byte at 0x1005: 0x3C or 0xA0 for the known supplies
    std::uint8_t secondByte = 12; // byte at 0x1006
    int rebootMs = 0;             // after the write at 0x000A: requests announced within it go unanswered
    bool neverReady = false;      // the status never shows an answer ready
    std::vector<MailboxFault> faults;
};

// The "powerSupply" object of a device entry.
PowerSupplyConfig powerSupplyConfigFromJson(const nlohmann::json& value, const std::string& where);

} // namespace sim::bus
