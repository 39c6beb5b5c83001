/*
 * Checks the table of brand rows, the choice of a current brand and the lookup of a panel image
 * within a row. brandRow() hands out references into the table, selectBrand() copies a row into
 * the global `currentBrand`, and panelImage() picks one of a row's four images by model index. An
 * index outside the table is treated differently by each: brandRow() falls back to row 0,
 * selectBrand() refuses and panelImage() returns an empty image. Tests that change the global run
 * under a fixture that puts it back.
 */
#include "images/brand_table.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct ExpectedRow {
    std::string_view foundText;
    std::string_view imageSuffix;
    std::uint8_t linkKey;
    std::uint8_t brandPage;
    std::array<std::uint32_t, 4> lengths; // 702, 703, 704, 701
};

const std::array<ExpectedRow, 3> expectedRows{{
    {"Individuata centrale Corvane", "", 0x5A, 0x00, {132487, 145711, 132811, 132471}},
    {"Individuata centrale Brevano", "_brevano", 0xC3, 0x40, {132363, 145711, 132687, 132347}},
    {"Individuata centrale KELDA", "_kelda", 0x96, 0x60, {132141, 145647, 132465, 132125}},
}};

// `currentBrand` is shared by the whole program, so a selection left behind could change the
// outcome of later tests. TearDown() also runs after a failed ASSERT, which ends the test body
// early.
class CurrentBrandGuard : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = currentBrand; }
    void TearDown() override { currentBrand = saved_; }

  private:
    BrandRecord saved_;
};

} // namespace

TEST(BrandTable, RowsAreAsTabled) {
    for (std::size_t i = 0; i < expectedRows.size(); ++i) {
        SCOPED_TRACE(i);
        const BrandRecord& row = ImageCatalogue::brandRow(i);
        const ExpectedRow& expected = expectedRows[i];
        EXPECT_EQ(row.foundText, expected.foundText);
        EXPECT_EQ(row.imageSuffix, expected.imageSuffix);
        EXPECT_EQ(row.linkKey, expected.linkKey);
        // The two fields carry the same value in each row, so a changed key has to be entered in
        // both.
        EXPECT_EQ(row.brandCode, row.linkKey);
        EXPECT_EQ(row.brandPage, expected.brandPage);
        EXPECT_EQ(row.brandIndex, i);
        EXPECT_EQ(row.length702, expected.lengths[0]);
        EXPECT_EQ(row.length703, expected.lengths[1]);
        EXPECT_EQ(row.length704, expected.lengths[2]);
        EXPECT_EQ(row.length701, expected.lengths[3]);
        // The stored lengths are separate fields and must agree with the images they describe.
        EXPECT_EQ(row.image702.size(), row.length702);
        EXPECT_EQ(row.image703.size(), row.length703);
        EXPECT_EQ(row.image704.size(), row.length704);
        EXPECT_EQ(row.image701.size(), row.length701);
    }
}

TEST(BrandTable, EveryRowHasItsOwnKeyAndImages) {
    const BrandRecord& a = ImageCatalogue::brandRow(0);
    const BrandRecord& b = ImageCatalogue::brandRow(1);
    const BrandRecord& c = ImageCatalogue::brandRow(2);
    EXPECT_NE(a.linkKey, b.linkKey);
    EXPECT_NE(b.linkKey, c.linkKey);
    EXPECT_NE(a.linkKey, c.linkKey);
    // 703 images of rows 0 and 1 have the same length but are separate items.
    EXPECT_NE(a.image703.data(), b.image703.data());
}

TEST(BrandTable, IndexBeyondTheTableGivesTheBaseRow) {
    // Comparing addresses proves that the base row itself is returned and not an equal copy.
    EXPECT_EQ(&ImageCatalogue::brandRow(3), &ImageCatalogue::brandRow(0));
    EXPECT_EQ(&ImageCatalogue::brandRow(255), &ImageCatalogue::brandRow(0));
}

TEST_F(CurrentBrandGuard, SelectingARowCopiesEveryFieldAndBack) {
    for (std::size_t i = 0; i < ImageCatalogue::brandCount; ++i) {
        ASSERT_TRUE(selectBrand(i));
        EXPECT_EQ(currentBrand, ImageCatalogue::brandRow(i));
        BrandRecord back = currentBrand;
        EXPECT_EQ(back, ImageCatalogue::brandRow(i));
        EXPECT_EQ(back.foundText, ImageCatalogue::brandRow(i).foundText);
        EXPECT_EQ(back.imageSuffix, ImageCatalogue::brandRow(i).imageSuffix);
    }
}

// Row 1 is selected first because a silent fallback to row 0 would then be noticed.
TEST_F(CurrentBrandGuard, SelectingAMissingRowLeavesTheCurrentBrand) {
    ASSERT_TRUE(selectBrand(1));
    EXPECT_FALSE(selectBrand(3));
    EXPECT_EQ(currentBrand, ImageCatalogue::brandRow(1));
}

// The order is 702, 703, 704, 701: the lowest number comes last, at index 3.
TEST(BrandTable, PanelImageFollowsTheModelIndex) {
    const BrandRecord& row = ImageCatalogue::brandRow(1);
    EXPECT_EQ(panelImage(row, 0), row.image702);
    EXPECT_EQ(panelImage(row, 1), row.image703);
    EXPECT_EQ(panelImage(row, 2), row.image704);
    EXPECT_EQ(panelImage(row, 3), row.image701);
    for (int bad : {-1, 4, 100})
        EXPECT_TRUE(panelImage(row, bad).empty()) << bad;
}

// The result is the shorter of the stored length and the real item. A length 1000 too large gives
// the whole item, 100 gives its first 100 bytes, and an empty record gives nothing.
TEST(BrandTable, PanelImageNeverReachesBeyondTheItem) {
    BrandRecord row = ImageCatalogue::brandRow(0);
    row.length702 = row.image702.size() + 1000;
    EXPECT_EQ(panelImage(row, 0).size(), row.image702.size());
    row.length702 = 100;
    EXPECT_EQ(panelImage(row, 0).size(), 100u);
    EXPECT_EQ(panelImage(BrandRecord{}, 0).size(), 0u);
}
