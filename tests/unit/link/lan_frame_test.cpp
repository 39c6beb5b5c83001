/*
 * Pins the headers from buildSecureHeader; the expected rows leave byte 7 at 0 and withSum() fills
 * it in, so that whole headers can be compared.
 */
#include "link/lan_frame.h"

#include <gtest/gtest.h>

namespace {

FrameHeader withSum(FrameHeader header) {
    header[7] = byteSum(std::span<const std::uint8_t>(header.data(), 7));
    return header;
}

// The bank goes out unchanged, bank 5 as 0x05, and commands stay 0x00 and 0x01. For banks 254 and
// 255, address bits 16-23 replace the page: 0x0A0B0C gives 0x0A in byte 1 and page 7 is dropped.
TEST(SecureHeader, KeepsTheBankAndUsesThePanelCommands) {
    const struct {
        const char* name;
        FrameDirection direction;
        std::uint32_t address;
        std::uint16_t length;
        std::uint8_t bank;
        std::uint8_t page;
        FrameHeader expected;
    } cases[] = {
        {"login probe", FrameDirection::Read, 0xFED2, 1, 0, 0, {0x00, 0x00, 0x00, 0xFE, 0xD2, 0x00, 0x01, 0}},
        {"unlock", FrameDirection::Write, 0, 1, 0xF9, 0, {0x01, 0x00, 0xF9, 0x00, 0x00, 0x00, 0x01, 0}},
        {"panel memory",
         FrameDirection::Read,
         0x12345,
         4,
         255,
         7,
         {0x00, 0x01, 0xFF, 0x23, 0x45, 0x00, 0x04, 0}},
        {"voice memory",
         FrameDirection::Write,
         0x0A0B0C,
         0x102,
         254,
         7,
         {0x01, 0x0A, 0xFE, 0x0B, 0x0C, 0x01, 0x02, 0}},
        {"device bank", FrameDirection::Read, 0x10, 4, 5, 7, {0x00, 0x07, 0x05, 0x00, 0x10, 0x00, 0x04, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildSecureHeader(c.direction, c.address, c.length, c.bank, c.page), withSum(c.expected))
            << c.name;
}

} // namespace
