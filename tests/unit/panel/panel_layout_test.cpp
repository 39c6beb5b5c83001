// The layout rows the reader, the writer and the conversions use, per model and release.
#include "panel/panel_layout.h"
#include "panel/programming_data.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

using namespace image_test;

// These counts set how many entries the conversions move and where object numbers shift, so a
// changed value here also changes the expected results of the model and release step tests.
TEST(PanelLayout, CountsPerModel) {
    struct Row {
        int model;
        LayoutCounts counts;
    };
    const Row rows[] = {
        {model701, {30, 50, 10, 40, 20, 5, 500, 53, 1}},
        {model702, {30, 50, 20, 70, 40, 5, 500, 54, 1}},
        {model703, {50, 100, 50, 130, 100, 10, 500, 58, 2}},
        {model704, {100, 150, 100, 240, 200, 15, 1000, 64, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        const LayoutCounts c = layoutOf(row.model).counts;
        EXPECT_EQ(c.codes, row.counts.codes);
        EXPECT_EQ(c.keys, row.counts.keys);
        EXPECT_EQ(c.firstBlock, row.counts.firstBlock);
        EXPECT_EQ(c.objects, row.counts.objects);
        EXPECT_EQ(c.table8Records, row.counts.table8Records);
        EXPECT_EQ(c.records195, row.counts.records195);
        EXPECT_EQ(c.records9, row.counts.records9);
        // The options length is looked up by model index through its own function, not read from
        // the built layout.
        EXPECT_EQ(userCodeOptionsLength(row.model), static_cast<int>(row.counts.optionsLength));
    }
    // The two lookups report an unknown model differently: the options length is 0, while the
    // layout is an empty optional that must be tested before use.
    EXPECT_EQ(userCodeOptionsLength(7), 0);
    EXPECT_FALSE(buildPanelLayout(4).has_value());
}

// Both 2.x texts lead to one release value, so data from either go through the same regions and
// steps. A text outside the known releases gives no value.
TEST(PanelLayout, ReleaseTextsShareLayouts) {
    EXPECT_EQ(dataReleaseOf("2.0"), DataRelease::R2x);
    EXPECT_EQ(dataReleaseOf("2.1"), DataRelease::R2x);
    EXPECT_EQ(dataReleaseOf("5.1"), DataRelease::R51);
    EXPECT_FALSE(dataReleaseOf("6.0").has_value());
}

// One row per region kind and release, with the 704 exceptions and per-model lists.
TEST(PanelLayout, RegionRows) {
    struct Row {
        int model;
        DataRelease release;
        // A pointer to member names the region to check, so one table can cover every kind of
        // region without a separate assertion for each.
        Region ReleaseRegions::*region;
        Region expected;
    };
    // Lengths are written as products or differences where that shows their origin. A code region
    // can hold more than the model's code count: the 703 has 50 codes but 52 * 6 = 312 bytes at
    // 1.0, and the 701 has 30 codes but 32 * 6 at 2.x. Ranges are end minus start with the end
    // excluded, so 0xDC44 - 0xCE50 is 0xDF4 bytes.
    const Row rows[] = {
        {model702, DataRelease::R10, &ReleaseRegions::main, {0, 0x2125}},
        {model704, DataRelease::R10, &ReleaseRegions::area2, {0x6A80, 0x25E0}},
        {model703, DataRelease::R10, &ReleaseRegions::codes, {0x2812, 52 * 6}},
        {model703, DataRelease::R10, &ReleaseRegions::range, {0xCE50, 0xDC44 - 0xCE50}},
        {model704, DataRelease::R10, &ReleaseRegions::keys, {0x6494, 150 * 4}},
        {model702, DataRelease::R10, &ReleaseRegions::iconTable, {0xDF00, 2100}},
        {model702, DataRelease::R10, &ReleaseRegions::block36, {0xE734, 36}},
        {model702, DataRelease::R10, &ReleaseRegions::field1, {0x6A60, 1}},
        {model701, DataRelease::R2x, &ReleaseRegions::main, {0, 0x1EDD}},
        {model701, DataRelease::R2x, &ReleaseRegions::area2, {0x2500, 0xB40}},
        {model701, DataRelease::R2x, &ReleaseRegions::codes, {0x121C, 32 * 6}},
        {model704, DataRelease::R2x, &ReleaseRegions::range, {0xD900, 0xE8BB - 0xD900}},
        {model704, DataRelease::R2x, &ReleaseRegions::iconTable, {0xEB00, 2100}},
        {model704, DataRelease::R2x, &ReleaseRegions::keys, {0x683A, 600}},
        {model704, DataRelease::R30, &ReleaseRegions::area2, {0x10000, 0x27A0}},
        {model703, DataRelease::R30, &ReleaseRegions::records195, {0x5860, 1950}},
        {model701, DataRelease::R30, &ReleaseRegions::word1, {0x9D00, 2}},
        {model701, DataRelease::R30, &ReleaseRegions::word2, {0x9D02, 2}},
        {model704, DataRelease::R30, &ReleaseRegions::records9, {0xC604, 9000}},
        {model704, DataRelease::R40, &ReleaseRegions::iconTable, {0xCF00, 2100}},
        {model702, DataRelease::R40, &ReleaseRegions::area2, {0x7920, 0xE50}},
        {model704, DataRelease::R40, &ReleaseRegions::range, {0xC300, 0xCDEF - 0xC300}},
        {model704, DataRelease::R40, &ReleaseRegions::records195, {0x18000, 15 * 195}},
        {model704, DataRelease::R50, &ReleaseRegions::iconTable, {0xDF00, 2100}},
        {model703, DataRelease::R50, &ReleaseRegions::range, {0xDB80, 0xE57F - 0xDB80}},
        {model704, DataRelease::R50, &ReleaseRegions::records4, {0xDA80, 240 * 4}},
        {model704, DataRelease::R50, &ReleaseRegions::word1, {0x19000, 2}},
        {model701, DataRelease::R51, &ReleaseRegions::main, {0, 0x3F3E}},
        {model704, DataRelease::R51, &ReleaseRegions::iconTable, {0xE600, 2100}},
        {model702, DataRelease::R51, &ReleaseRegions::range, {0x5900, 0x6109 - 0x5900}},
        {model703, DataRelease::R51, &ReleaseRegions::records4, {0xC300, 130 * 4}},
        {model702, DataRelease::R51, &ReleaseRegions::records9, {0xEE5C, 4500}},
    };
    for (const Row& row : rows) {
        // The hex switch comes after the model and release, so those two print in decimal and only
        // the address in hexadecimal.
        SCOPED_TRACE(testing::Message()
                     << "model " << row.model << " release " << static_cast<int>(row.release) << " at 0x"
                     << std::hex << row.expected.address);
        const Region got = layoutOf(row.model).regions(row.release).*row.region;
        EXPECT_EQ(got.address, row.expected.address);
        EXPECT_EQ(got.length, row.expected.length);
    }
}

// A region that a release lacks is still a member of the result, but present() is false for it.
// Callers have to ask before using its address or length.
TEST(PanelLayout, RegionsAReleaseDoesNotHave) {
    const ReleaseRegions r10 = layoutOf(model702).regions(DataRelease::R10);
    EXPECT_FALSE(r10.records195.present());
    EXPECT_FALSE(r10.word1.present());
    EXPECT_FALSE(r10.records4.present());
    const ReleaseRegions r40 = layoutOf(model702).regions(DataRelease::R40);
    EXPECT_FALSE(r40.codes.present());
    EXPECT_FALSE(r40.records4.present());
    EXPECT_FALSE(r40.block36.present());
}

TEST(PanelLayout, The701HasNoRelease10Layout) {
    // For a release the model never had, regions() can still be called and its main region is not
    // present, whereas structure() returns an empty optional. The fixture's structureAt
    // dereferences that optional, so it must not be called for the 701 at 1.0.
    const PanelLayout layout = layoutOf(model701);
    EXPECT_FALSE(layout.hasRelease(DataRelease::R10));
    EXPECT_FALSE(layout.regions(DataRelease::R10).main.present());
    EXPECT_FALSE(layout.structure(Structure::Codes, DataRelease::R10).has_value());
    EXPECT_TRUE(layout.hasRelease(DataRelease::R2x));
}

TEST(PanelLayout, Counters) {
    struct Row {
        int model;
        DataRelease release;
        std::uint16_t bank0;
        std::optional<std::uint32_t> bank255;
    };
    // The second counter address is optional. The rows up to 3.0 have none and those from 4.0 on
    // have one. Some addresses lie above 0x7FFF, such as 0xE1F8, so they need an unsigned type.
    const Row rows[] = {
        {model702, DataRelease::R10, 0x0D1A, std::nullopt},
        {model704, DataRelease::R2x, 0x0D2A, std::nullopt},
        {model701, DataRelease::R30, 0x0D28, std::nullopt},
        {model701, DataRelease::R40, 0x0D36, 0xE1F8},
        {model704, DataRelease::R40, 0x0D2E, 0xCB00},
        {model703, DataRelease::R50, 0x0D32, 0xE31E},
        {model702, DataRelease::R51, 0x0D36, 0x5E05},
        {model704, DataRelease::R51, 0x0D36, 0xDDEA},
    };
    for (const Row& row : rows) {
        const ReleaseRegions r = layoutOf(row.model).regions(row.release);
        EXPECT_EQ(r.counterBank0, row.bank0);
        EXPECT_EQ(r.counterBank255, row.bank255);
    }
}

TEST(PanelLayout, Marker51AndCodeTables) {
    EXPECT_EQ(layoutOf(model701).marker51(), 0x29AFu);
    EXPECT_EQ(layoutOf(model702).marker51(), 0x300Du);
    EXPECT_EQ(layoutOf(model703).marker51(), 0x5222u);
    EXPECT_EQ(layoutOf(model704).marker51(), 0x8ACBu);
    EXPECT_EQ(structureAt(model702, Structure::Codes, DataRelease::R40).address, 0x2A6Du);
    EXPECT_EQ(structureAt(model704, Structure::Keys, DataRelease::R51).address, 0xB3B7u);
    // Key bits are packed eight to a byte with integer division, so 150 keys take 150 / 8 + 1 = 18
    // + 1 = 19 bytes, the last one only partly used.
    EXPECT_EQ(structureAt(model704, Structure::KeyBits1, DataRelease::R51).length, 150u / 8 + 1);
}

// The current layout is shared state: matchPanelLayout fills it and currentPanelLayout gives
// access to that same object, so a count lowered by one caller is seen by the next. Matching
// again, even for the same model, restores the full counts, so 30 goes back to 100. A reduction
// must therefore come after the match it belongs to.
TEST(PanelLayout, ReducedCountsLastUntilTheNextModelMatch) {
    ASSERT_TRUE(matchPanelLayout(model704));
    currentPanelLayout().counts.codes = 30;
    EXPECT_EQ(currentPanelLayout().counts.codes, 30u);
    ASSERT_TRUE(matchPanelLayout(model704));
    EXPECT_EQ(currentPanelLayout().counts.codes, 100u);
    // An unknown model is reported through the return value, so callers have to check it before
    // relying on the current layout.
    EXPECT_FALSE(matchPanelLayout(9));
}
