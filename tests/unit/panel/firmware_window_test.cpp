// The flashed window is the same on every run whatever an earlier run left in it.
#include "panel/firmware_window.h"

#include "images/scramble_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The window begins at image offset 0x4000, so an image of 0x4000 + 1000 bytes fills only its
// first 1000. These are copied unchanged; the rest must hold scrambleInverse(0xFF), not a bare
// 0xFF.
TEST(FirmwareWindow, BytesBeyondAShortImageHoldTheErasedValueInStoredForm) {
    std::vector<std::uint8_t> image(0x4000 + 1000);
    // Steps of 7 run through all 256 byte values before repeating, so a shifted copy would show.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7);
    const FirmwareImage shortImage(image.data(), image.data() + image.size());

    auto window = std::make_unique<FirmwareWindow>();
    std::fill(window->begin(), window->end(), 0x5A); // what a longer image left
    fillFirmwareWindow(*window, shortImage);

    EXPECT_TRUE(std::equal(window->begin(), window->begin() + 1000, image.begin() + 0x4000));
    const std::uint8_t erased = scrambleInverse(0xFF);
    EXPECT_TRUE(
        std::all_of(window->begin() + 1000, window->end(), [&](std::uint8_t b) { return b == erased; }));
}

// Index 0 of the window is address 0x4000. Three bytes at 0x23FFD end exactly at its limit,
// 0x24000, and fit; from 0x23FFE the last one would fall outside.
TEST(FirmwareWindow, PlainBytesArePlacedInStoredFormOnlyInsideTheWindow) {
    auto window = std::make_unique<FirmwareWindow>();
    const std::uint8_t plain[] = {0x00, 0x41, 0xFF};
    EXPECT_TRUE(placePlainBytes(*window, 0xFEA0, plain));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ((*window)[0xFEA0 - 0x4000 + i], scrambleInverse(plain[i]));
    EXPECT_FALSE(placePlainBytes(*window, 0x23FFE, plain)) << "past the window's end";
    EXPECT_FALSE(placePlainBytes(*window, 0x3FFF, plain)) << "before the window";
    EXPECT_TRUE(placePlainBytes(*window, 0x23FFD, plain));
}

TEST(FirmwareWindow, FlashIdCodeSkipsTheByteBetweenItsHalves) {
    auto window = std::make_unique<FirmwareWindow>();
    const std::array<std::uint8_t, 7> code{1, 2, 3, 4, 5, 6, 7};
    placeFlashIdCode(*window, code);
    const std::array<std::uint32_t, 7> offsets{0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF, 0xFFF3, 0xFFF7, 0xFFFB};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ((*window)[offsets[i] - 0x4000], scrambleInverse(code[i]));
    // make_unique starts the window zeroed, so a 0 here shows that the skipped byte was not
    // written.
    EXPECT_EQ((*window)[0xFFE7 - 0x4000], 0);
}

} // namespace
