/*
 * Checks the conversion of raw bytes into a bitmap with one bit per device index, and the bit
 * formulas that pick the devices to update from it.
 */
#include "devices/device_bitmap.h"

#include <gtest/gtest.h>

#include <array>

TEST(DeviceBitmap, FirstByteHoldsTheLowestIndexesLeastSignificantBitFirst) {
    // Byte n holds indexes 8n to 8n+7, so 0x80 in byte 1 is index 15 and 0x80 in byte 5 is index
    // 47.
    const std::array<std::uint8_t, 6> bytes{0x01, 0x80, 0x00, 0x00, 0x00, 0x80};
    const DeviceBitmap bitmap = bitmapFromBytes(bytes.data(), bytes.size());
    EXPECT_TRUE(hasDevice(bitmap, 0));
    EXPECT_TRUE(hasDevice(bitmap, 15));
    EXPECT_TRUE(hasDevice(bitmap, 47));
    EXPECT_FALSE(hasDevice(bitmap, 1));
    EXPECT_FALSE(hasDevice(bitmap, 8));
    // Only the bytes read count; a shorter bitmap leaves the higher devices out.
    EXPECT_EQ(bitmapFromBytes(bytes.data(), 2), 0x8001u);
}

TEST(DeviceBitmap, SelectionFormulas) {
    struct Case {
        const char* what;
        // The values are the configured, active, lost and excluded bitmaps, in that order. All
        // ones as active leaves that condition without effect.
        DeviceBitmaps bitmaps;
        // Indexes from this number on are cut off: with 30, bits 30 and 31 give nothing, while 40
        // still admits bit 39.
        int visited;
        DeviceBitmap expected;
    };
    const Case cases[] = {
        {"configured, active, neither lost nor excluded", {0b1111, 0b1111, 0, 0}, 30, 0b1111},
        {"a reader must also be active", {0b1111, 0b0101, 0, 0}, 30, 0b0101},
        {"lost devices are never touched", {0b1111, ~DeviceBitmap{0}, 0b0010, 0}, 30, 0b1101},
        {"excluded readers are never updated", {0b1111, 0b1111, 0, 0b1000}, 30, 0b0111},
        {"kinds without active bitmap select configured and not lost",
         {0b0110, ~DeviceBitmap{0}, 0b0100, 0},
         30,
         0b0010},
        {"enrolled beyond the visited indexes: nothing to update",
         {DeviceBitmap{3} << 30, ~DeviceBitmap{0}, 0, 0},
         30,
         0},
        {"power card: bit 0 only", {0b10, ~DeviceBitmap{0}, 0, 0}, 1, 0},
        {"expanders reach index 39",
         {DeviceBitmap{1} << 39, ~DeviceBitmap{0}, 0, 0},
         40,
         DeviceBitmap{1} << 39},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectDevices(c.bitmaps, c.visited), c.expected) << c.what;
}

TEST(DeviceBitmap, KeypadSweepsSplitOnKindB) {
    // The first sweep takes the bits set in both, 1011 and 0110 giving 0010. The second takes the
    // rest of the first argument, 1001, so no keypad is in both.
    const KeypadSweeps sweeps = keypadSweeps(0b1011, 0b0110);
    EXPECT_EQ(sweeps.first, 0b0010u);
    EXPECT_EQ(sweeps.second, 0b1001u);
    EXPECT_EQ(keypadSweeps(0b0101, 0).first, 0u);
}
