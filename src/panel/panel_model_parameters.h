#pragma once

#include <cstdint>
#include <string_view>

// What the panel firmware update needs to know of each model, chosen by the
// model code the panel reports. All addresses are panel addresses.
struct PanelModelParameters {
    std::string_view modelCode;    // at register 0x4005
    int modelIndex;                // 0 = 702, 1 = 703, 2 = 704, 3 = 701
    int foundMessage;              // catalogue message "Found panel ..."
    std::uint32_t languageArea;    // bank 255: the texts of both languages
    std::uint16_t languageBank;    // bank 0: 0 selects the first language, 1 the second
    std::uint32_t objectNameArea;  // bank 255
    std::uint32_t eventNameArea;   // bank 255
    std::uint32_t iconTable;       // bank 255: 50 records of 42 bytes
    std::uint32_t userCodeOptions; // bank 255
    unsigned resetWaitMs;          // from the end packet until the new firmware answers
};

// The row of a model code compared as a whole, or nullptr for an unknown model.
const PanelModelParameters* panelModelParameters(std::string_view modelCode);

// Models by index, for the checks that name a model.
namespace PanelModelIndex {
inline constexpr int model702 = 0;
inline constexpr int model703 = 1;
inline constexpr int model704 = 2;
inline constexpr int model701 = 3;
} // namespace PanelModelIndex
