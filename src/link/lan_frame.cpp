/*
 * Builds the secure channel's header by rewriting bytes 0 and 2 of a plain one.
 */
#include "link/lan_frame.h"

FrameHeader buildSecureHeader(FrameDirection direction, std::uint32_t address, std::uint16_t length,
                              std::uint8_t bank, std::uint8_t page) {
    FrameHeader header = buildFrameHeader(direction, address, length, bank, page);
    header[0] = direction == FrameDirection::Write ? 0x01 : 0x00;
    header[2] = bank;
    // Must come last: the sum covers bytes 0 to 6, including the two just changed.
    header[7] = byteSum(std::span<const std::uint8_t>(header.data(), 7));
    return header;
}
