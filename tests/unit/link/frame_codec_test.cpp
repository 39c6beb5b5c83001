/*
 * Pins the byte layout of request headers and the scramble laid over requests and replies. The
 * header tests compare bytes 0 to 6 with literal values and check byte 7 as the sum of the seven
 * before it. The scramble tests run on plain byte vectors, first with the key alone, then with a
 * position-dependent value mixed in. The byte sum that the headers rely on has its own test at the
 * end.
 */
#include "link/frame_codec.h"

#include "images/device_secrets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HeaderCase {
    const char* name;
    FrameDirection direction;
    std::uint32_t address;
    std::uint16_t length;
    std::uint8_t bank;
    std::uint8_t page;
    FrameHeader expected; // byte 7 is checked separately
};

TEST(FrameHeader, LaysOutCommandPageBankAddressAndLength) {
    // The bank picks the framing. Bank 0 uses commands 0x00 and 0x01 with the page in byte 1.
    // Banks 255 and 254 keep those commands but send bank bytes 1 and 2, with address bits 16-23
    // in byte 1. The other banks here use 0x10 and 0x11 and send the bank minus one, so 0x46
    // becomes 0x45.
    const HeaderCase cases[] = {
        {"register read", FrameDirection::Read, 0x4005, 5, 0, 0, {0x00, 0x00, 0x00, 0x40, 0x05, 0x00, 0x05}},
        {"register write keeps the page",
         FrameDirection::Write,
         0x4007,
         2,
         0,
         9,
         {0x01, 0x09, 0x00, 0x40, 0x07, 0x00, 0x02}},
        {"panel memory: address bits 16-23 replace the page",
         FrameDirection::Read,
         0x12345,
         66,
         255,
         7,
         {0x00, 0x01, 0x01, 0x23, 0x45, 0x00, 0x42}},
        {"voice memory",
         FrameDirection::Write,
         0x0A0B0C,
         768,
         254,
         7,
         {0x01, 0x0A, 0x02, 0x0B, 0x0C, 0x03, 0x00}},
        {"device class read",
         FrameDirection::Read,
         0x0454,
         1,
         0x46,
         3,
         {0x10, 0x03, 0x45, 0x04, 0x54, 0x00, 0x01}},
        {"device class write",
         FrameDirection::Write,
         0x0454,
         1,
         0x46,
         3,
         {0x11, 0x03, 0x45, 0x04, 0x54, 0x00, 0x01}},
        {"bank 1 is device class 0",
         FrameDirection::Read,
         0x10,
         2,
         1,
         0,
         {0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x02}},
        {"bank 253 is framed like a device class",
         FrameDirection::Write,
         0x10,
         2,
         253,
         0,
         {0x11, 0x00, 0xFC, 0x00, 0x10, 0x00, 0x02}},
        {"device bank drops address bits 16-23",
         FrameDirection::Read,
         0xAB1234,
         1,
         5,
         2,
         {0x10, 0x02, 0x04, 0x12, 0x34, 0x00, 0x01}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameHeader header = buildFrameHeader(c.direction, c.address, c.length, c.bank, c.page);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(header[i], c.expected[i]) << "byte " << i;
        EXPECT_EQ(header[7], byteSum(std::span<const std::uint8_t>(header.data(), 7)));
    }
}

TEST(FrameHeader, ChecksumWrapsModulo256) {
    const FrameHeader header = buildFrameHeader(FrameDirection::Write, 0xFFFF, 0xFFFF, 0x80, 0xFF);
    // 0x11 + 0xFF + 0x7F + 0xFF + 0xFF + 0xFF + 0xFF = 0x58B
    EXPECT_EQ(header[7], 0x8B);
}

TEST(ExtendedReadHeader, CarriesTwentyFourBitAddressAfterTheLowBytes) {
    const FrameHeader header = buildExtendedReadHeader(0x123456, 28, 0x05, 0x40);
    // The address is split into 0x34, 0x56 and then 0x12, leaving a single byte for the length.
    // The final 0 is a filler that the loop does not compare.
    const FrameHeader expected{0x30, 0x05, 0x46, 0x34, 0x56, 0x12, 28, 0};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(header[i], expected[i]) << "byte " << i;
    EXPECT_EQ(header[7], byteSum(std::span<const std::uint8_t>(header.data(), 7)));
}

TEST(Scramble, KeyOnlyWithoutPositionScramble) {
    std::vector<std::uint8_t> bytes{0x00, 0xFF, 0x5A};
    // XOR is its own inverse, so the same key restores the bytes: 0x5A ^ 0xC3 = 0x99, and 0x99 ^
    // 0xC3 = 0x5A.
    scrambleRequest(bytes, 0xC3, false);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xC3, 0x3C, 0x99}));
    unscrambleReply(bytes, 0xC3, false);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0xFF, 0x5A}));
}

TEST(Scramble, PositionScrambleCountsFromZeroAndWraps) {
    const std::uint8_t a = device_secrets::positionScrambleA;
    const std::uint8_t b = device_secrets::positionScrambleB;
    // Zero bytes make the output equal to the scramble values themselves. A length of 300 goes
    // past 256, where the position no longer fits a byte and index 256 must repeat the value of
    // index 0.
    std::vector<std::uint8_t> request(300, 0x00);
    scrambleRequest(request, 0x5A, true);
    for (std::size_t i : {0u, 1u, 200u, 255u, 256u, 299u})
        EXPECT_EQ(request[i], static_cast<std::uint8_t>(0x5A ^ static_cast<std::uint8_t>(i + a))) << i;

    // A reply is counted on its own: the acknowledge byte of a write is byte 0.
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(0x5A ^ (0x10 ^ b))};
    unscrambleReply(reply, 0x5A, true);
    EXPECT_EQ(reply[0], 0x10);
}

TEST(ByteSum, IsModulo256) {
    // 0xFF + 0xFF + 0x03 = 0x201, of which the low byte 0x01 remains.
    const std::vector<std::uint8_t> bytes{0xFF, 0xFF, 0x03};
    EXPECT_EQ(byteSum(bytes), 0x01);
    EXPECT_EQ(byteSum({}), 0x00);
}

} // namespace
