#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What the panel firmware knows about itself: its model and release codes
// and where each release of each model keeps its status word, device
// bitmaps and code/key tables.
namespace sim::layout {

// 0 = 702, 1 = 703, 2 = 704, 3 = 701, from the 5-character model code ("00704").
std::optional<int> modelIndex(std::string_view modelCode);

// 0..5 from the 3-character release text ("5.1"); "2.0" and "2.1" share index 1.
std::optional<int> releaseIndex(std::string_view release);

// A named structure of the panel's memory and the bank it lives in.
struct Structure {
    std::string_view name;
    int table;
    int bank;
};

std::optional<Structure> structureByName(std::string_view name);

// The structure's address for a model and release; nullopt when that release has no such structure.
std::optional<std::uint16_t> address(int table, int modelIndex, int releaseIndex);

} // namespace sim::layout
