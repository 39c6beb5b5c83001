/*
 * Checks the lookups that turn a model code and a release text into small indexes, and the address
 * tables read with those indexes. A code or text that does not match exactly gives an empty
 * optional, and a model index out of range gives a null pointer. The address lookup takes a table,
 * a model and a release, and answers with noLayoutAddress when there is no entry. That value is
 * distinct from 0, which some tables hold as a real entry.
 */
#include "panel/panel_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelTable, MatchesWholeCodesOnly) {
    const struct {
        const char* code;
        std::optional<int> index;
        int number;
        int message;
    } cases[] = {
        {"00702", 0, 702, 1},          {"00703", 1, 703, 2},         {"00704", 2, 704, 3},
        {"00701", 3, 701, 0},          {"0070", std::nullopt, 0, 0}, {"007020", std::nullopt, 0, 0},
        {"00705", std::nullopt, 0, 0}, {"", std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(modelIndexOf(c.code), c.index);
        // Number and message are compared only for codes that should be found; the zeros in the
        // other rows play no part.
        if (c.index) {
            ASSERT_NE(panelModel(*c.index), nullptr);
            EXPECT_EQ(panelModel(*c.index)->number, c.number);
            EXPECT_EQ(panelModel(*c.index)->foundMessage, c.message);
        }
    }
    // The explicit length keeps the trailing NUL in the view. Built from a plain C string, the
    // view would end before it and the code would match.
    EXPECT_EQ(modelIndexOf(std::string_view("00702\0", 6)), std::nullopt);
    EXPECT_EQ(panelModel(-1), nullptr);
    EXPECT_EQ(panelModel(4), nullptr);
}

TEST(ReleaseTable, GivesIndexAndReleaseFlag) {
    const struct {
        const char* text;
        int index;
        bool flag;
    } known[] = {
        {"1.0", 0, false}, {"2.0", 1, false}, {"2.1", 1, false}, {"3.0", 2, true},
        {"4.0", 3, true},  {"5.0", 4, true},  {"5.1", 5, true},
    };
    // Seven texts share six indexes, because "2.0" and "2.1" both give 1. The flag is set from
    // "3.0" on.
    for (const auto& c : known) {
        SCOPED_TRACE(c.text);
        const auto release = releaseOf(c.text);
        ASSERT_TRUE(release);
        EXPECT_EQ(release->index, c.index);
        EXPECT_EQ(release->releaseFlag, c.flag);
    }
    for (const char* unknown : {"5.2", "1.1", "5.1 ", "51", ""})
        EXPECT_FALSE(releaseOf(unknown)) << unknown;
}

// The 701 comes last, so index order is not model number order.
constexpr int m702 = 0, m703 = 1, m704 = 2, m701 = 3;

struct LayoutCase {
    int table;
    int model;
    int release;
    std::uint16_t expected;
};

// Two results stand for a missing structure and must not be mixed up: the 701 at "1.0" has 0 in
// tables 6 and 16 but noLayoutAddress in table 0.
TEST(LayoutTables, SharedTablesWithTheir704And701Exceptions) {
    const LayoutCase cases[] = {
        {0, m702, 3, 0x0D0C},
        {0, m702, 2, noLayoutAddress}, // "3.0" has no GSM communicator structure
        {1, m703, 5, 0x0D2E},
        {2, m701, 2, 0x0D24},
        {3, m704, 4, 0x0D2A},
        {4, m702, 4, noLayoutAddress},
        {4, m702, 5, 0x0D10},
        {5, m701, 5, 0x0D32},
        {6, m702, 0, 0x0CE4},
        {6, m701, 0, 0}, // 701 at "1.0": 0, not "-"
        {6, m704, 1, 0x0CFE},
        {6, m704, 4, 0x0D04}, // 704 at "5.0" like 702
        {7, m704, 1, 0x0CF2},
        {8, m703, 2, 0x0D18},
        {9, m704, 1, 0x0D1A},
        {10, m702, 1, 0x0CEA},
        {10, m704, 1, 0x0CFA},
        {11, m701, 1, 0x0CDE},
        {12, m704, 0, 0x0D12},
        {13, m704, 1, 0x0D28},
        {15, m702, 5, 0x0CFC},
        {15, m704, 1, 0x0CF8},
        {16, m702, 0, 0x0D0E},
        {16, m701, 0, 0},
        {16, m704, 1, 0x0D22},
        {16, m703, 5, 0x0D24},
        {2, m704, 1, noLayoutAddress},
        {0, m701, 0, noLayoutAddress},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(layoutEntry(c.table, c.model, c.release), c.expected)
            << "table " << c.table << " model " << c.model << " release " << c.release;
}

// These tables agree with the addresses the conversions use: table 18 for the 702 at "4.0" is
// 0x3607, where the 3.0 to 4.0 step puts that model's keys.
TEST(LayoutTables, CodesAndKeysTablesDifferPerModel) {
    const LayoutCase cases[] = {
        {17, m701, 0, 0},      {17, m701, 5, 0x29DB}, {17, m702, 0, 0x15AC}, {17, m703, 1, 0x2810},
        {17, m704, 3, 0x84C1}, {18, m702, 3, 0x3607}, {18, m703, 5, 0x67CC}, {18, m704, 1, 0x683A},
        {19, m701, 2, 0x2A85}, {19, m704, 5, 0xB60F}, {20, m702, 0, 0xDA2D}, {20, m701, 5, 0x5DA3},
        {20, m703, 4, 0xE26B}, {20, m704, 2, 0xBB57},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(layoutEntry(c.table, c.model, c.release), c.expected)
            << "table " << c.table << " model " << c.model << " release " << c.release;
}

// Each index is tried just past its limits. Table 14 lies inside the range but has no address
// either.
TEST(LayoutTables, OutOfRangeGivesNoAddress) {
    const LayoutCase cases[] = {
        {14, m702, 5, noLayoutAddress},  {21, m702, 5, noLayoutAddress}, {-1, m702, 5, noLayoutAddress},
        {16, 4, 5, noLayoutAddress},     {16, -1, 5, noLayoutAddress},   {16, m702, 6, noLayoutAddress},
        {17, m702, -1, noLayoutAddress},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(layoutEntry(c.table, c.model, c.release), c.expected)
            << "table " << c.table << " model " << c.model << " release " << c.release;
}

} // namespace
