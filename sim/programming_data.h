#pragma once

#include "sim/bytes.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {
struct Scenario;
}

// The programming data a panel keeps in its memory (bank 255), in the layout
// of its release: the regions a host reads before a firmware update and the
// ones it writes after it, and the write counter kept in bank 0 (and, from
// release 4.0 on, also in bank 255).
namespace sim::programming {

struct Region {
    std::string_view name; // main, area2, codes, range, keys, iconTable, records195, word1, word2,
                           // records4, records9, block36, field1
    std::uint32_t address;
    std::uint32_t length;
};

// The regions of a model ("00701".."00704") at a release ("1.0".."5.1"), in
// the order the panel's data are laid out in its documentation; empty when
// that model has no such layout (a 701 at 1.0).
std::vector<Region> regions(std::string_view modelCode, std::string_view release);

struct CounterPlaces {
    std::uint16_t bank0;
    std::optional<std::uint32_t> bank255;
};
std::optional<CounterPlaces> counterPlaces(std::string_view modelCode, std::string_view release);

// The byte 5.1 sets to 0x3C before its data are written back.
std::optional<std::uint32_t> marker51(std::string_view modelCode);

// The byte a pattern-filled panel holds at a bank-255 address.
std::uint8_t patternByte(std::uint32_t address, std::uint8_t seed);

// Seeds the scenario's panel memory from its "programming" entry:
//   {"pattern": 7,                        // fill every region with the pattern of this seed
//    "regions": {"main": "aa bb", ...},   // bytes at a region's start, over the pattern
//    "counter": 1234}                     // the counter, little-endian, in every place it is kept
// Needs the scenario's model and release.
void addProgrammingData(Scenario& scenario, const nlohmann::json& value);

} // namespace sim::programming
