/*
 * Turns a model code, a release text and a structure name into the place in panel memory where
 * that structure sits. A caller gets two indexes from modelIndex() and releaseIndex() and a table
 * number and bank from structureByName(), then hands the numbers to address(), which picks one
 * cell of the constant tables. Nothing here keeps state, and an unknown input comes back as
 * nullopt at whichever step meets it.
 */
#include "sim/panel_layout.h"

#include <array>

namespace sim::layout {
namespace {

// Marks a cell with no address, so 0xFFFF can never be a real one in these tables. Zero is no such
// mark: address() returns it as a value.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr int kReleases = 6;
// These are row numbers of kPerModel, so the rows there must keep the order 702, 703, 704, 701.
constexpr int kModel702 = 0, kModel703 = 1, kModel704 = 2, kModel701 = 3;

struct SharedRow {
    std::array<std::uint16_t, kReleases> byRelease;
    std::uint16_t model704Release1; // kNone when the 704 keeps the shared value
};

// Tables 0 to 16 (14 is unused): shared by all models, with the 704's own
// release-1 layout and the 701's missing release-1.0 layout (tables 6 to 16 read 0).
constexpr std::array<SharedRow, 17> kShared{{
    {{kNone, kNone, kNone, 0x0D0C, 0x0D0E, 0x0D0E}, kNone},
    {{kNone, kNone, kNone, 0x0D2A, 0x0D2E, 0x0D2E}, kNone},
    {{kNone, kNone, 0x0D24, 0x0D0A, 0x0D0C, 0x0D0C}, kNone},
    {{kNone, kNone, 0x0D22, 0x0D26, 0x0D2A, 0x0D2A}, kNone},
    {{kNone, kNone, kNone, kNone, kNone, 0x0D10}, kNone},
    {{kNone, kNone, kNone, kNone, kNone, 0x0D32}, kNone},
    {{0x0CE4, 0x0CEE, 0x0D02, 0x0D02, 0x0D04, 0x0D04}, 0x0CFE},
    {{0x0CDE, 0x0CE2, 0x0CF6, 0x0CF6, 0x0CF6, 0x0CF6}, 0x0CF2},
    {{0x0D0A, 0x0D0E, 0x0D18, 0x0D1C, 0x0D20, 0x0D20}, 0x0D1E},
    {{0x0D06, 0x0D0A, 0x0D14, 0x0D18, 0x0D1C, 0x0D1C}, 0x0D1A},
    {{0x0CFA, 0x0CEA, 0x0CFE, 0x0CFE, 0x0D00, 0x0D00}, 0x0CFA},
    {{0x0CF6, 0x0CDE, 0x0CF2, 0x0CF2, 0x0CF2, 0x0CF2}, 0x0CEE},
    {{0x0D12, 0x0CF4, 0x0D08, 0x0D08, 0x0D0A, 0x0D0A}, 0x0D04},
    {{0x0D18, 0x0D18, 0x0D20, 0x0D24, 0x0D28, 0x0D28}, 0x0D28},
    {{kNone, kNone, kNone, kNone, kNone, kNone}, kNone},
    {{0x0D10, 0x0CE8, 0x0CFC, 0x0CFC, 0x0CFC, 0x0CFC}, 0x0CF8},
    {{0x0D0E, 0x0D12, 0x0D1C, 0x0D20, 0x0D24, 0x0D24}, 0x0D22},
}};

using ModelRows = std::array<std::array<std::uint16_t, kReleases>, 4>; // by model index

// Tables 17 to 20: the code and key tables in panel memory, one row per model.
constexpr std::array<ModelRows, 4> kPerModel{{
    {{{0x15AC, 0x15AC, 0x231C, 0x2A6D, 0x2B9A, 0x3058},
      {0x2812, 0x2810, 0x3F30, 0x4CBF, 0x4DEC, 0x52AA},
      {0x42F2, 0x42F6, 0x6E52, 0x84C1, 0x8706, 0x8BC4},
      {0, 0x121C, 0x1D70, 0x23F0, 0x251D, 0x29DB}}},
    {{{0x1F34, 0x207E, 0x2DEE, 0x3607, 0x372F, 0x3C0D},
      {0x3A94, 0x3D08, 0x5428, 0x61B7, 0x62DA, 0x67CC},
      {0x6494, 0x683A, 0x9396, 0xAC5D, 0xAE93, 0xB3B7},
      {0, 0x1CCE, 0x2822, 0x2F6A, 0x3092, 0x3570}}},
    {{{0x211B, 0x22B1, 0x3082, 0x36CF, 0x37F7, 0x3CD5},
      {0x3CB7, 0x3FB6, 0x5714, 0x6347, 0x646A, 0x695C},
      {0x6A45, 0x6ED7, 0x9ADA, 0xAEB5, 0xB0EB, 0xB60F},
      {0, 0x1ED0, 0x2A85, 0x3032, 0x315A, 0x3638}}},
    {{{0xDA2D, 0x807E, 0x904C, 0xE1AE, 0xE2CA, 0x5DAA},
      {0xDC17, 0xAB59, 0xC627, 0xE345, 0xE26B, 0xD1EB},
      {0xDE58, 0xE88B, 0xBB57, 0xC9D7, 0xD347, 0xDCC7},
      {0, 0x8063, 0x902F, 0xE1A7, 0xE2C3, 0x5DA3}}},
}};

// Tables 0 to 16 lie in bank 0 and 17 to 20 in bank 255. Table 14 has no name here, so the numbers
// jump from 13 to 15.
constexpr std::array<Structure, 20> kStructures{{
    {"gsmLost", 0, 0},          {"gsmConfigured", 1, 0},       {"sirensLost", 2, 0},
    {"sirensConfigured", 3, 0}, {"powerCardLost", 4, 0},       {"powerCardConfigured", 5, 0},
    {"expandersLost", 6, 0},    {"expandersConfigured", 7, 0}, {"readersActive", 8, 0},
    {"readersExcluded", 9, 0},  {"readersLost", 10, 0},        {"readersConfigured", 11, 0},
    {"keypadsLost", 12, 0},     {"keypadsKindB", 13, 0},       {"keypadsConfigured", 15, 0},
    {"statusWord", 16, 0},      {"codeRecords", 17, 255},      {"keyRecords", 18, 255},
    {"keyBits1", 19, 255},      {"keyBits2", 20, 255},
}};

} // namespace

std::optional<int> modelIndex(std::string_view modelCode) {
    if (modelCode == "00702")
        return kModel702;
    if (modelCode == "00703")
        return kModel703;
    if (modelCode == "00704")
        return kModel704;
    if (modelCode == "00701")
        return kModel701;
    return std::nullopt;
}

std::optional<int> releaseIndex(std::string_view release) {
    constexpr std::array<std::string_view, 7> texts{"1.0", "2.0", "2.1", "3.0", "4.0", "5.0", "5.1"};
    // Pairs with texts by position, so a new release needs an entry in both arrays.
    constexpr std::array<int, 7> indexes{0, 1, 1, 2, 3, 4, 5};
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (release == texts[i])
            return indexes[i];
    return std::nullopt;
}

std::optional<Structure> structureByName(std::string_view name) {
    for (const Structure& s : kStructures)
        if (s.name == name)
            return s;
    return std::nullopt;
}

// Example: table 6 for a 704 at release index 1 starts as 0x0CEE from the shared row and becomes
// 0x0CFE, while a 702 keeps 0x0CEE.
std::optional<std::uint16_t> address(int table, int model, int release) {
    // Rejecting bad indexes first keeps the unchecked array accesses below in bounds. Other table
    // numbers outside 0 to 20 pass here but leave value at kNone.
    if (model < 0 || model > 3 || release < 0 || release >= kReleases || table == 14)
        return std::nullopt;
    std::uint16_t value = kNone;
    if (table >= 0 && table <= 16) {
        const SharedRow& row = kShared[static_cast<std::size_t>(table)];
        value = row.byRelease[static_cast<std::size_t>(release)];
        if (model == kModel704 && release == 1 && row.model704Release1 != kNone)
            value = row.model704Release1;
        // Tables 0 to 5 need no such case: their release-1.0 cells are kNone, so a 701 gets
        // nullopt there.
        if (model == kModel701 && release == 0 && table >= 6)
            value = 0;
    } else if (table >= 17 && table <= 20) {
        // Table 17 is the first block: table 18 for model 3 at release 5 reads kPerModel[1][3][5],
        // which is 0x3570.
        value = kPerModel[static_cast<std::size_t>(table - 17)][static_cast<std::size_t>(model)]
                         [static_cast<std::size_t>(release)];
    }
    if (value == kNone)
        return std::nullopt;
    return value;
}

} // namespace sim::layout
