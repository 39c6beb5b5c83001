#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The panel models and releases the program knows, and the panel addresses
// of each structure per model and release. Pure data and lookups.

inline constexpr int panelModelCount = 4;   // model index 0 = 702, 1 = 703, 2 = 704, 3 = 701
inline constexpr int panelReleaseCount = 6; // release index 0..5

struct PanelModel {
    std::string_view code; // the model code text at register 0x4005
    int number;            // 701..704
    int foundMessage;      // catalogue message of the log line "Found panel ..."
};

// The model of a 5-character model code compared as a whole, or none.
std::optional<int> modelIndexOf(std::string_view modelCode);
// The row of a model index, or nullptr outside 0..3.
const PanelModel* panelModel(int modelIndex);

struct PanelRelease {
    int index;
    bool releaseFlag; // release 3.0 or later: 100-byte frames
};

// The release of a 3-character release text compared as a whole, or none.
std::optional<PanelRelease> releaseOf(std::string_view releaseText);

// A structure that does not exist in a release, an unknown table or model.
inline constexpr std::uint16_t noLayoutAddress = 0xFFFF;

// The bank-0 address of layout table `table` (0..13, 15..20) for the model
// and release; noLayoutAddress for "-" entries and for anything out of range.
std::uint16_t layoutEntry(int table, int modelIndex, int releaseIndex);

// Names of the layout tables, for the procedures that read them.
namespace LayoutTable {
inline constexpr int gsmLost = 0;
inline constexpr int gsmConfigured = 1;
inline constexpr int sirensLost = 2;
inline constexpr int sirensConfigured = 3;
inline constexpr int powerCardLost = 4;
inline constexpr int powerCardConfigured = 5;
inline constexpr int expandersLost = 6;
inline constexpr int expandersConfigured = 7;
inline constexpr int readersActive = 8;
inline constexpr int readersExcluded = 9;
inline constexpr int readersLost = 10;
inline constexpr int readersConfigured = 11;
inline constexpr int keypadsLost = 12;
inline constexpr int keypadsKindB = 13;
inline constexpr int keypadsConfigured = 15;
inline constexpr int statusWord = 16;
inline constexpr int codesAndKeys17 = 17;
inline constexpr int codesAndKeys18 = 18;
inline constexpr int codesAndKeys19 = 19;
inline constexpr int codesAndKeys20 = 20;
} // namespace LayoutTable
