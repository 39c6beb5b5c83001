/*
 * Checks that a window on an image stays within its bytes and that an image without bytes can
 * still be asked for one. Every window ends at or before the end of its image.
 */
#include "images/firmware_image.h"

#include <gtest/gtest.h>

#include <array>

TEST(FirmwareImage, WindowIsCutToTheItem) {
    static constexpr std::array<std::uint8_t, 10> bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const FirmwareImage image(bytes.data(), bytes.data() + bytes.size());
    struct Case {
        std::uint32_t offset, length, expectedSize;
        int expectedFirst; // -1: empty
    };
    // {8, 5} leaves two bytes of ten. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so the offset
    // has to be checked by itself, before any sum.
    const Case cases[] = {
        {0, 10, 10, 0},        {2, 3, 3, 2},   {8, 5, 2, 8},
        {9, 0xFFFFFFFF, 1, 9}, {10, 1, 0, -1}, {0xFFFFFFF0, 0x20, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        const FirmwareImage window = image.window(c.offset, c.length);
        EXPECT_EQ(window.size(), c.expectedSize);
        if (c.expectedFirst >= 0) {
            EXPECT_EQ(window[0], c.expectedFirst);
        }
        EXPECT_LE(window.end(), image.end());
    }
}

TEST(FirmwareImage, DefaultIsEmpty) {
    const FirmwareImage image;
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(image.size(), 0u);
    EXPECT_TRUE(image.window(0, 10).empty());
}
