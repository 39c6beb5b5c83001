#pragma once

#include "sim/bytes.h"
#include "sim/fault.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace sim::modem {

enum class ModemKind {
    Telquo,   // the maker's modem: the frame protocol at 19200 baud
    Standard, // frames at 57600 baud, only in its programming mode (after the text command)
};

// A loader packet the modem leaves unacknowledged (and does not carry out):
// the `index`-th of its phase (counted from 0: kernel packet n, flash packet
// (address - first) / 128; the start packet is index 0 of its own), its
// first `count` arrivals.
struct PacketFault {
    enum class Phase { Kernel, Start, Flash };
    Phase phase = Phase::Kernel;
    int index = 0;
    int count = 1;
};

struct ModemConfig {
    ModemKind kind = ModemKind::Telquo;
    int brand = 1;           // the brand row whose link key the frames carry
    Bytes identity;          // the 14 bytes at 0xFEC0; generated when empty
    std::uint8_t ack = 0x06; // the byte that acknowledges a loader packet
    // What the standard modem shows at 0x4000 + 5 in its programming mode.
    std::string modeText = "MODEM ST";
    bool pace = false;
    std::vector<Fault> frameFaults; // noReply and badChecksum, frames numbered as the modem understood them
    std::vector<PacketFault> packetFaults;
};

// A modem scenario file's contents (JSON, comments allowed). Throws ScenarioError.
ModemConfig modemConfigFromJson(std::string_view text);
ModemConfig modemConfigFromFile(const std::string& path);

} // namespace sim::modem
