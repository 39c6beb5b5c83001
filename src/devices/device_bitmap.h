#pragma once

#include <cstddef>
#include <cstdint>

// A device bitmap as the panel keeps it: bit k (least significant bit of the
// first byte first) stands for the device with index k. The longest bitmaps
// are 6 bytes (48 devices).
using DeviceBitmap = std::uint64_t;

inline constexpr std::size_t maxBitmapBytes = 6;

// The bitmap of `count` bytes as read from the panel; bytes past the sixth are ignored.
DeviceBitmap bitmapFromBytes(const std::uint8_t* bytes, std::size_t count);

inline bool hasDevice(DeviceBitmap bitmap, int index) {
    return index >= 0 && index < 64 && ((bitmap >> index) & 1u) != 0;
}

// The devices with index 0 .. count - 1.
inline DeviceBitmap firstIndexes(int count) {
    return count >= 64 ? ~DeviceBitmap{0} : (DeviceBitmap{1} << count) - 1;
}

// The bitmaps of one device kind. A kind without an "active" bitmap selects
// as if every bit were set there, one without "excluded" as if none were.
struct DeviceBitmaps {
    DeviceBitmap configured = 0;
    DeviceBitmap active = ~DeviceBitmap{0};
    DeviceBitmap lost = 0;
    DeviceBitmap excluded = 0;
    DeviceBitmap kindB = 0; // keypads only: the first sweep's keypads
};

// configured AND active AND NOT lost AND NOT excluded, over the visited indexes only.
DeviceBitmap selectDevices(const DeviceBitmaps& bitmaps, int indexesVisited);

// The keypads' two sweeps over the selected keypads: the first over those the
// panel marks as kind B, the second over the others.
struct KeypadSweeps {
    DeviceBitmap first = 0;
    DeviceBitmap second = 0;
};
inline KeypadSweeps keypadSweeps(DeviceBitmap selection, DeviceBitmap kindB) {
    return {selection & kindB, selection & ~kindB};
}
