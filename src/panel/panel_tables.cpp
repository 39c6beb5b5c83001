/*
 * Translates what a panel reports about itself into table positions, and those positions into
 * panel addresses. A model code becomes a model index and a release text becomes a release index;
 * layoutEntry() combines the two with a table number. It searches the tables shared between models
 * first, applying their two exceptions, and then the tables with one row per model. All data are
 * constant, so the lookups need no setup and no order of calls.
 */
#include "panel/panel_tables.h"
#include "text/message_ids.h"

#include <array>

namespace {

// The position of a row is its model index: modelIndexOf() returns it, the rows of perModelLayouts
// follow it, and model704 and model701 below repeat it. Moving a row means changing all of these
// together.
constexpr std::array<PanelModel, panelModelCount> models{{
    {"00702", 702, Msg::foundPanel15Terminals},
    {"00703", 703, Msg::foundPanel50Terminals},
    {"00704", 704, Msg::foundPanel100Terminals},
    {"00701", 701, Msg::foundPanel5Terminals},
}};

struct ReleaseRow {
    std::string_view text;
    PanelRelease release;
};

// Seven texts share six release indexes, because 2.0 and 2.1 both give 1.
constexpr ReleaseRow releases[] = {
    {"1.0", {0, false}}, {"2.0", {1, false}}, {"2.1", {1, false}}, {"3.0", {2, true}},
    {"4.0", {3, true}},  {"5.0", {4, true}},  {"5.1", {5, true}},
};

constexpr std::uint16_t _ = noLayoutAddress; // "-": the structure does not exist in that release
constexpr int model704 = 2;
constexpr int model701 = 3;

// Tables 0 to 16: one row of values by release index for models 702, 703 and
// 701; model 704 differs only at release index 1, and model 701 has 0 at
// release index 0 in tables 6 to 16.
struct SharedLayout {
    int table;
    std::array<std::uint16_t, panelReleaseCount> byRelease;
    std::uint16_t model704Release1;
};

constexpr SharedLayout sharedLayouts[] = {
    // table, values by release index 0..5, value of model 704 at release index 1
    {0, {_, _, _, 0x0D0C, 0x0D0E, 0x0D0E}, _},
    {1, {_, _, _, 0x0D2A, 0x0D2E, 0x0D2E}, _},
    {2, {_, _, 0x0D24, 0x0D0A, 0x0D0C, 0x0D0C}, _},
    {3, {_, _, 0x0D22, 0x0D26, 0x0D2A, 0x0D2A}, _},
    {4, {_, _, _, _, _, 0x0D10}, _},
    {5, {_, _, _, _, _, 0x0D32}, _},
    {6, {0x0CE4, 0x0CEE, 0x0D02, 0x0D02, 0x0D04, 0x0D04}, 0x0CFE},
    {7, {0x0CDE, 0x0CE2, 0x0CF6, 0x0CF6, 0x0CF6, 0x0CF6}, 0x0CF2},
    {8, {0x0D0A, 0x0D0E, 0x0D18, 0x0D1C, 0x0D20, 0x0D20}, 0x0D1E},
    {9, {0x0D06, 0x0D0A, 0x0D14, 0x0D18, 0x0D1C, 0x0D1C}, 0x0D1A},
    {10, {0x0CFA, 0x0CEA, 0x0CFE, 0x0CFE, 0x0D00, 0x0D00}, 0x0CFA},
    {11, {0x0CF6, 0x0CDE, 0x0CF2, 0x0CF2, 0x0CF2, 0x0CF2}, 0x0CEE},
    {12, {0x0D12, 0x0CF4, 0x0D08, 0x0D08, 0x0D0A, 0x0D0A}, 0x0D04},
    {13, {0x0D18, 0x0D18, 0x0D20, 0x0D24, 0x0D28, 0x0D28}, 0x0D28},
    {15, {0x0D10, 0x0CE8, 0x0CFC, 0x0CFC, 0x0CFC, 0x0CFC}, 0x0CF8},
    {16, {0x0D0E, 0x0D12, 0x0D1C, 0x0D20, 0x0D24, 0x0D24}, 0x0D22},
};

// Below this table number a 701 at release index 0 takes the row's own value, which is
// noLayoutAddress in tables 0 to 5.
constexpr int firstTableWith701Release0Zero = 6;

// Tables 17 to 20 (codes and keys): a row of values by release index per model.
struct PerModelLayout {
    int table;
    std::array<std::array<std::uint16_t, panelReleaseCount>, panelModelCount> byModel; // model index order
};

constexpr PerModelLayout perModelLayouts[] = {
    {17,
     {{
         {0x15AC, 0x15AC, 0x231C, 0x2A6D, 0x2B9A, 0x3058}, // 702
         {0x2812, 0x2810, 0x3F30, 0x4CBF, 0x4DEC, 0x52AA}, // 703
         {0x42F2, 0x42F6, 0x6E52, 0x84C1, 0x8706, 0x8BC4}, // 704
         {0, 0x121C, 0x1D70, 0x23F0, 0x251D, 0x29DB},      // 701
     }}},
    {18,
     {{
         {0x1F34, 0x207E, 0x2DEE, 0x3607, 0x372F, 0x3C0D},
         {0x3A94, 0x3D08, 0x5428, 0x61B7, 0x62DA, 0x67CC},
         {0x6494, 0x683A, 0x9396, 0xAC5D, 0xAE93, 0xB3B7},
         {0, 0x1CCE, 0x2822, 0x2F6A, 0x3092, 0x3570},
     }}},
    {19,
     {{
         {0x211B, 0x22B1, 0x3082, 0x36CF, 0x37F7, 0x3CD5},
         {0x3CB7, 0x3FB6, 0x5714, 0x6347, 0x646A, 0x695C},
         {0x6A45, 0x6ED7, 0x9ADA, 0xAEB5, 0xB0EB, 0xB60F},
         {0, 0x1ED0, 0x2A85, 0x3032, 0x315A, 0x3638},
     }}},
    {20,
     {{
         {0xDA2D, 0x807E, 0x904C, 0xE1AE, 0xE2CA, 0x5DAA},
         {0xDC17, 0xAB59, 0xC627, 0xE345, 0xE26B, 0xD1EB},
         {0xDE58, 0xE88B, 0xBB57, 0xC9D7, 0xD347, 0xDCC7},
         {0, 0x8063, 0x902F, 0xE1A7, 0xE2C3, 0x5DA3},
     }}},
};

} // namespace

// Compares the whole code, so "00702" gives 0 while "702" gives no index.
std::optional<int> modelIndexOf(std::string_view modelCode) {
    for (int index = 0; index < panelModelCount; ++index)
        if (models[index].code == modelCode)
            return index;
    return std::nullopt;
}

const PanelModel* panelModel(int modelIndex) {
    if (modelIndex < 0 || modelIndex >= panelModelCount)
        return nullptr;
    return &models[static_cast<std::size_t>(modelIndex)];
}

std::optional<PanelRelease> releaseOf(std::string_view releaseText) {
    for (const ReleaseRow& row : releases)
        if (row.text == releaseText)
            return row.release;
    return std::nullopt;
}

// For example, table 6 at release index 1 gives 0x0CFE for model index 2 and 0x0CEE for 0 and 1,
// while table 17 for model index 3 at release index 5 gives 0x29DB. An index out of range gives
// noLayoutAddress and never reaches the arrays.
std::uint16_t layoutEntry(int table, int modelIndex, int releaseIndex) {
    if (modelIndex < 0 || modelIndex >= panelModelCount || releaseIndex < 0 ||
        releaseIndex >= panelReleaseCount)
        return noLayoutAddress;
    for (const SharedLayout& row : sharedLayouts) {
        if (row.table != table)
            continue;
        if (modelIndex == model704 && releaseIndex == 1)
            return row.model704Release1;
        // This 0 is a different answer from noLayoutAddress, so a caller that tests only for the
        // latter takes it as an address.
        if (modelIndex == model701 && releaseIndex == 0 && table >= firstTableWith701Release0Zero)
            return 0;
        return row.byRelease[releaseIndex];
    }
    // No exceptions are needed here, since each model has its own row and the zeros of the 701 are
    // stored in it.
    for (const PerModelLayout& row : perModelLayouts)
        if (row.table == table)
            return row.byModel[modelIndex][releaseIndex];
    // Reached for a table number that has no row, such as 14 or 21.
    return noLayoutAddress;
}
