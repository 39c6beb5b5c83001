/*
 * Wraps the embedded table bytes in an image and looks a value up backwards, the first matching
 * index winning.
 */
#include "images/scramble_table.h"

#include "images/embedded_item.h"

VESTA_EMBEDDED_ITEM(ImageScrambleTable)

constinit const FirmwareImage ImageScrambleTable = VESTA_ITEM(ImageScrambleTable);

std::uint8_t scrambleInverse(std::uint8_t plainByte) {
    // Capped at 256 so that i fits the returned byte.
    const std::uint32_t count = ImageScrambleTable.size() < 256 ? ImageScrambleTable.size() : 256;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (ImageScrambleTable[i] == plainByte)
            return static_cast<std::uint8_t>(i);
    }
    return plainByte;
}
