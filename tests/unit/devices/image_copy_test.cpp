/*
 * Checks the block of bytes prepared for a device: a range is cut out of a firmware image, then
 * the device's identity and a flash ID code are written into it. Places are given as offsets in
 * the image, so each test subtracts the start of the range to find the byte in the block. For
 * scrambled images the added bytes go in encoded, and decoding them must give back the originals.
 * Ranges or placements that do not fit are refused.
 */
#include "devices/device_loader.h"
#include "devices/image_copy.h"
#include "images/device_secrets.h"
#include "images/scramble_table.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace {

// A 64 KB memory image whose byte at each offset is the offset's low byte.
std::vector<std::uint8_t> countingImage(std::size_t size = 0x10000) {
    std::vector<std::uint8_t> bytes(size);
    // The byte wraps after 0xFF, so offset 0xFED0 holds 0xD0 and a byte taken from the wrong
    // offset usually shows.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

FirmwareImage imageOf(const std::vector<std::uint8_t>& bytes) {
    return FirmwareImage(bytes.data(), bytes.data() + bytes.size());
}

// These values differ from the image's own bytes at 0xFEC0 to 0xFECF, which are 0xC0 to 0xCF, so a
// missing placement cannot pass.
const std::array<std::uint8_t, 16> identity{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                            0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

// What a device makes of a stored byte.
std::uint8_t decoded(std::uint8_t stored) {
    // The table turns a stored byte into the real one. Bytes placed by the program must therefore
    // go through its inverse.
    return ImageScrambleTable[stored];
}

} // namespace

TEST(ImageCopy, CopiesTheWindowOfTheImage) {
    const auto bytes = countingImage();
    const auto copy = ImageCopy::of(imageOf(bytes), 0xE000, 0x2000);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->first(), 0xE000u);
    ASSERT_EQ(copy->bytes().size(), 0x2000u);
    EXPECT_TRUE(std::equal(copy->bytes().begin(), copy->bytes().end(), bytes.begin() + 0xE000));
}

TEST(ImageCopy, RefusesAnImageShorterThanTheRange) {
    const auto bytes = countingImage(0xF000);
    // The range ends at 0xE000 + 0x2000 = 0x10000, but the image stops at 0xF000. The result is
    // empty, not a shortened copy.
    EXPECT_FALSE(ImageCopy::of(imageOf(bytes), 0xE000, 0x2000));
}

TEST(ImageCopy, PlacesIdentityAndFlashIdCodePlainForPlainImages) {
    const auto bytes = countingImage();
    const LoaderParameters loader{.flashIdCode = &device_secrets::flashIdFamilyA};
    const auto copy = buildImageCopy(loader, imageOf(bytes), {0xE000, 0x2000}, identity);
    ASSERT_TRUE(copy);
    // Turns an image offset into a position in the block: 0xFEC0 becomes 0x1EC0.
    const auto at = [&](std::uint32_t address) { return copy->bytes()[address - 0xE000]; };

    for (std::size_t i = 0; i < identity.size(); ++i)
        EXPECT_EQ(at(0xFEC0 + i), identity[i]);
    // The 16 identity bytes end at 0xFECF, so this is the first byte after them.
    EXPECT_EQ(at(0xFED0), bytes[0xFED0]) << "the release text after the identity stays the image's";
    for (std::size_t i = 0; i < flashIdCodeOffsets.size(); ++i)
        EXPECT_EQ(at(flashIdCodeOffsets[i]), device_secrets::flashIdFamilyA[i]);
    // The code's offsets leave gaps: 0xFFE7 and 0xFFE0 are not among them and must not be
    // overwritten.
    EXPECT_EQ(at(0xFFE7), bytes[0xFFE7]) << "0xFFE7 keeps the image's own byte";
    EXPECT_EQ(at(0xFFE0), bytes[0xFFE0]);
}

TEST(ImageCopy, PlacesEveryByteThroughTheInverseScrambleForScrambledImages) {
    const auto bytes = countingImage();
    const LoaderParameters loader{.flashIdCode = &device_secrets::flashIdFamilyB, .scrambledImages = true};
    const auto copy = buildImageCopy(loader, imageOf(bytes), {0x4800, 0xB800}, identity);
    ASSERT_TRUE(copy);
    const auto at = [&](std::uint32_t address) { return copy->bytes()[address - 0x4800]; };

    for (std::size_t i = 0; i < identity.size(); ++i)
        EXPECT_EQ(decoded(at(0xFEC0 + i)), identity[i]);
    for (std::size_t i = 0; i < flashIdCodeOffsets.size(); ++i)
        EXPECT_EQ(decoded(at(flashIdCodeOffsets[i])), device_secrets::flashIdFamilyB[i]);
    // The image itself is sent as stored, never decoded.
    EXPECT_EQ(at(0x4800), bytes[0x4800]);
    // A byte outside the placements must not pass through the table either.
    EXPECT_EQ(at(0xFFE7), bytes[0xFFE7]);
}

TEST(ImageCopy, WindowOfALargerImagePlacesAtImageOffsets) {
    // The GSM communicator's 80 KB images: offsets 0x4000-0x13FFF are sent,
    // so image offset 0xFEC0 is byte 0xBEC0 of the block.
    const auto bytes = countingImage(0x14000);
    const LoaderParameters loader{.flashIdCode = &device_secrets::flashIdFamilyB, .scrambledImages = true};
    const auto copy = buildImageCopy(loader, imageOf(bytes), {0x4000, 0x10000}, identity);
    ASSERT_TRUE(copy);
    EXPECT_EQ(decoded(copy->bytes()[0xBEC0]), identity[0]);
    // The first code byte belongs at image offset 0xFFDF, and 0xFFDF - 0x4000 = 0xBFDF.
    EXPECT_EQ(decoded(copy->bytes()[0xBFDF]), device_secrets::flashIdFamilyB[0]);
    // The last byte of the block is image offset 0x4000 + 0xFFFF = 0x13FFF, past the first 64 KB.
    EXPECT_EQ(copy->bytes()[0xFFFF], bytes[0x13FFF]);
}

TEST(ImageCopy, RefusesPlacementsOutsideTheWindow) {
    const auto bytes = countingImage();
    // The window covers 0xE000 to 0xEFFF, which leaves out the place of the flash ID code.
    auto copy = ImageCopy::of(imageOf(bytes), 0xE000, 0x1000);
    ASSERT_TRUE(copy);
    const auto before = copy->bytes();
    EXPECT_FALSE(copy->place(0xDFFF, identity, false));
    // 16 bytes from 0xEFF8 would end at 0xF008, eight past the window. The start alone being
    // inside is not enough.
    EXPECT_FALSE(copy->place(0xEFF8, identity, false)) << "runs past the end";
    EXPECT_FALSE(copy->placeFlashIdCode(device_secrets::flashIdFamilyA, false));
    EXPECT_EQ(copy->bytes(), before) << "a refused placement changes nothing";
    // 0xEFF0 + 16 = 0xF000 fits exactly. This comes after the comparison because it does change
    // the bytes.
    EXPECT_TRUE(copy->place(0xEFF0, identity, false));
}
