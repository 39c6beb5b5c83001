#pragma once

#include "sim/bytes.h"
#include "sim/fault.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::voice {

// A recorded message of the board: its directory entry and data of its own.
struct Message {
    int number; // 1..500
    std::uint16_t type;
    std::uint32_t start;
    std::uint32_t end;
    int seed; // picks the recording's bytes
};

// A directory entry given byte for byte (a corrupted one), over the messages' entries.
struct RawEntry {
    int number;
    Bytes bytes; // up to 10
};

// Which transfer of the host a fault hits: the frames of that operation
// whose addresses touch the part.
enum class Transfer { ReadEntry, ReadData, ReadMarker, WriteEntry, WriteData, WriteMarker, WriteDirectory };

struct TransferFault {
    Transfer transfer;
    int message = 0; // entries and data
    FaultKind kind;
    int count = 1; // frames it applies to, in order
};

// The voice board behind the panel (bank 254), as a scenario describes it.
struct VoiceBoardConfig {
    bool present = true;
    Bytes marker; // at 0x41FFF0; nothing given leaves erased bytes
    std::vector<Message> messages;
    std::vector<RawEntry> entries;
    std::vector<TransferFault> faults;
};

// The scenario's "voiceBoard" object; throws ScenarioError naming where and why.
VoiceBoardConfig voiceBoardFromJson(const nlohmann::json& value, const std::string& where);

} // namespace sim::voice
