/*
 * Finds the firmware-update addresses and reset wait of a panel model by searching a constant
 * table for its model code.
 */
#include "panel/panel_model_parameters.h"

#include "text/message_ids.h"

#include <array>

namespace {

// Row order does not matter to the lookup, because each row carries its own model index.
constexpr std::array<PanelModelParameters, 4> parameters{{
    {"00702", PanelModelIndex::model702, Msg::foundPanel15Terminals, 0x8F50, 0x0D70, 0x5300, 0x54C0, 0xE610,
     0x3118, 15000},
    {"00703", PanelModelIndex::model703, Msg::foundPanel50Terminals, 0x9950, 0x0DA4, 0xC600, 0xC7C0, 0xE610,
     0x53E2, 25000},
    {"00704", PanelModelIndex::model704, Msg::foundPanel100Terminals, 0x127F0, 0x0E24, 0xCA00, 0xCBC0, 0xE600,
     0x8E28, 40000},
    {"00701", PanelModelIndex::model701, Msg::foundPanel5Terminals, 0x8DB0, 0x0D56, 0x5300, 0x54C0, 0xE610,
     0x2A9B, 15000},
}};

} // namespace

// The pointer refers to the constant table, so it stays valid and must not be freed.
const PanelModelParameters* panelModelParameters(std::string_view modelCode) {
    for (const PanelModelParameters& row : parameters)
        if (row.modelCode == modelCode)
            return &row;
    return nullptr;
}
