#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What a voice board must hold after an update, worked out here from the
// tables of message numbers and the 5.00 partition as the update's rules
// state them, with plain maps of messages: none of the program's own
// conversion code.
namespace voice_expected {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t dataStart = 5000;
constexpr std::uint32_t markerAddress = 0x41FFF0;

// One message of an image: its entry and the bytes from its start to its end.
struct Message {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint16_t type = 0;
    Bytes data;
};
using Directory = std::map<int, Message>; // missing numbers: an all-zero entry

// The reference set the program carries, as a directory with its recordings.
Directory referenceDirectory();
// A byte of the reference memory.
std::uint8_t referenceByte(std::uint32_t address);

// (old, new) pairs of each map, in the order of its runs.
std::vector<std::pair<int, int>> oldLayoutPairs();
std::vector<std::pair<int, int>> release300Pairs();
std::vector<std::pair<int, int>> release400Pairs();
// The fixed slot [start, end) of every message of the 5.00 partition.
std::map<int, std::pair<std::uint32_t, std::uint32_t>> partitionSlots();

// The whole update from each release: the messages the program writes, in
// the final state of its destination, and what the log must show on the way.
struct Outcome {
    Directory written;
    std::vector<std::string> notices; // log 42 and 43 lines of the conversion
};
Outcome fromRelease400();
Outcome fromRelease300(const Directory& board);
Outcome fromRelease200(const Directory& board);
Outcome fromOldLayout(const Directory& board);

// The old layout's conversion alone: the work directory and what was placed.
struct Conversion {
    Directory work;
    std::map<int, bool> placed;
    std::vector<std::string> notices;
};
Conversion convertOldLayout(const Directory& board);

// The board memory after the written messages (entry, then data, in number
// order) and the marker "5.00" went over `before`.
Bytes boardAfter(Bytes before, const Directory& written);

std::array<std::uint8_t, 10> entryBytes(const Message& message);

} // namespace voice_expected
