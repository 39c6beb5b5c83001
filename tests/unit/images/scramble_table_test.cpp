/*
 * Checks that the scramble table agrees with the device's scramble function at all 256 indexes,
 * and that the inverse lookup leads from each table value back to its index.
 */
#include "images/device_secrets.h"
#include "images/scramble_table.h"

#include <gtest/gtest.h>

#include <set>

TEST(ScrambleTable, IsTheDevicesPermutation) {
    ASSERT_EQ(ImageScrambleTable.size(), 256u);
    std::set<std::uint8_t> values;
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(ImageScrambleTable[i], device_secrets::imageScramble(static_cast<std::uint8_t>(i)))
            << "index " << i;
        values.insert(ImageScrambleTable[i]);
    }
    // 256 distinct values in 256 entries mean no byte repeats; with a repeat, no inverse could
    // exist.
    EXPECT_EQ(values.size(), 256u);
}

TEST(ScrambleTable, InverseFindsEveryIndex) {
    for (unsigned i = 0; i < 256; ++i)
        EXPECT_EQ(scrambleInverse(ImageScrambleTable[i]), i) << "index " << i;
}
