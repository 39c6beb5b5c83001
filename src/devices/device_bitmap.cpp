/*
 * Packs the panel's bitmap bytes into one word and filters out the devices an update must not
 * visit.
 */
#include "devices/device_bitmap.h"

DeviceBitmap bitmapFromBytes(const std::uint8_t* bytes, std::size_t count) {
    DeviceBitmap bitmap = 0;
    // The bytes 0x01, 0x80 give 0x8001: devices 0 and 15.
    for (std::size_t i = 0; i < count && i < maxBitmapBytes; ++i)
        bitmap |= DeviceBitmap{bytes[i]} << (8 * i);
    return bitmap;
}

DeviceBitmap selectDevices(const DeviceBitmaps& bitmaps, int indexesVisited) {
    return bitmaps.configured & bitmaps.active & ~bitmaps.lost & ~bitmaps.excluded &
           firstIndexes(indexesVisited);
}
