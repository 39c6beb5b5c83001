/*
 * Checks the rules that turn typed text into addresses, numbers and bytes, that pick the bank byte
 * for a memory choice, and that lay out bytes as a dump. Input and dump are also tied together: a
 * hexadecimal dump, joined into one text and parsed again, must give back the bytes it was made
 * from. The functions are called with plain values and compared by result, so the tests need no
 * set-up and no order.
 */
#include "service/debug_bank.h"
#include "service/debug_dump.h"
#include "service/debug_input.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

namespace {

// The values count up from first and wrap after 255, so 256 bytes from 0 hold each byte value
// exactly once.
std::vector<std::uint8_t> countingBytes(std::size_t count, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

} // namespace

TEST(DebugAddress, DecimalWhenAllDigitsOtherwiseHexadecimal) {
    // The digits decide the base: "8800" is decimal 8800, but "88AB" is 0x88AB because of its
    // letters. So "100000000" is one hundred million, not 0x100000000. What does not fit 32 bits,
    // such as 4294967296 or 1FFFFFFFF, gives no value, and neither does a sign, a blank or a
    // prefix without digits.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"0x8800", 0x8800},
        {"8800", 8800},
        {"88AB", 0x88AB},
        {"88ab", 0x88AB},
        {"0X1F", 0x1F},
        {"0", 0},
        {"4294967295", 0xFFFFFFFF},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"88G0", std::nullopt},
        {"-5", std::nullopt},
        {" 12", std::nullopt},
        {"0x0x12", std::nullopt},
        {"4294967296", std::nullopt},
        {"100000000", 100000000},
        {"1FFFFFFFF", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DebugInput::parseAddress(text), expected);
    }
}

TEST(DebugFields, DecimalEmptyIsZeroAndLimitsHold) {
    // An empty field counts as 0, unlike an empty address, which gives no value. The limit itself
    // is still accepted: 255 passes with a limit of 255 and 256 does not.
    EXPECT_EQ(DebugInput::parseDecimalField("", 255), 0u);
    EXPECT_EQ(DebugInput::parseDecimalField("20", 65536), 20u);
    EXPECT_EQ(DebugInput::parseDecimalField("255", 255), 255u);
    EXPECT_EQ(DebugInput::parseDecimalField("256", 255), std::nullopt);
    EXPECT_EQ(DebugInput::parseDecimalField("0x10", 255), std::nullopt);
    EXPECT_EQ(DebugInput::parseDecimalField("1 ", 255), std::nullopt);
    // The number is larger than 32 bits can hold, so it must be refused rather than wrapped into
    // the allowed range.
    EXPECT_EQ(DebugInput::parseDecimalField("99999999999999", 0xFFFFFFFF), std::nullopt);
}

TEST(DebugWriteText, PairsOfHexadecimalDigitsGiveTheBytes) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    };
    // Two neighbouring digits make a byte, and any other character ends a run. In "x1 2y zz 3" no
    // two digits touch, so nothing results, while the dash in "12-34" merely separates two pairs.
    const Case cases[] = {
        {"00 01 ff Aa ", {0x00, 0x01, 0xFF, 0xAA}},
        {"abcd", {0xAB, 0xCD}},           // a longer run is cut into pairs from the left
        {"abcde 12", {0xAB, 0xCD, 0x12}}, // the digit left over gives nothing
        {"a b c", {}},                    // single digits are no bytes
        {"x1 2y zz 3", {}},
        {"12-34", {0x12, 0x34}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DebugInput::hexBytes(c.text), c.bytes);
    }
}

TEST(DebugWriteText, NonEmptyLinesAreJoinedByBlanksSoDigitsNeverPairAcrossLines) {
    // Each non-empty line is followed by one blank, the last one too, and empty lines add nothing.
    EXPECT_EQ(DebugInput::collectLines("0a 0b\n\n0c\n"), "0a 0b 0c ");
    // Joined without the blank, the two lines would read "12" and give the byte 0x12, which nobody
    // typed on one line.
    EXPECT_EQ(DebugInput::hexBytes(DebugInput::collectLines("1\n2\n")), std::vector<std::uint8_t>{});
    // The carriage return of a CR LF line end must not stay in the text.
    EXPECT_EQ(DebugInput::collectLines("ab\r\ncd"), "ab cd ");
}

TEST(DebugWriteText, AHexadecimalDumpWritesBackExactlyItsBytes) {
    const std::vector<std::uint8_t> bytes = countingBytes(256);
    // One byte to a line, a length that does not divide 256, one that does, and one longer than
    // the data, which gives a single line without a break.
    for (std::uint32_t alignment : {1u, 7u, 16u, 300u}) {
        SCOPED_TRACE(alignment);
        const std::string dump = DebugDump::hexText(bytes, alignment);
        EXPECT_EQ(DebugInput::hexBytes(DebugInput::collectLines(dump)), bytes);
    }
}

TEST(DebugBank, DeviceListAndMemoryBoxes) {
    struct Case {
        DebugMemoryChoice choice;
        std::uint8_t read;
        std::uint8_t write;
    };
    // Without a memory box the bank is 0 for device 0 and 0x40 plus the index otherwise, so 12
    // gives 0x4C. The flash box gives 252 on index 7 and 254 elsewhere. The Eeprom box wins over
    // both and gives 255. The last flag changes only the write bank, and only together with
    // Eeprom, from 255 to 253.
    const Case cases[] = {
        {{0, false, false, false}, 0, 0},        // "Centrale"
        {{1, false, false, false}, 0x41, 0x41},  // "Proxi"
        {{2, false, false, false}, 0x42, 0x42},  // "Tastiera"
        {{7, false, false, false}, 0x47, 0x47},  // "Pylon"
        {{12, false, false, false}, 0x4C, 0x4C}, // "Periferica"
        {{7, false, true, false}, 252, 252},     // "Flash esterna" on "Pylon"
        {{0, false, true, false}, 254, 254},     // "Flash esterna" on anything else
        {{3, false, true, true}, 254, 254},      {{0, true, false, false}, 255, 255}, // "Eeprom"
        {{5, true, false, true}, 255, 253}, // "Eeprom", "Non entrare in prog."
        {{0, true, true, false}, 255, 255}, // "Eeprom" comes first
        {{0, false, false, true}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.deviceIndex);
        EXPECT_EQ(DebugBank::forRead(c.choice), c.read);
        EXPECT_EQ(DebugBank::forWrite(c.choice), c.write);
    }
}

TEST(DebugDump, HexadecimalLinesOfTheAlignment) {
    const std::vector<std::uint8_t> ten = countingBytes(10, 0xF6);
    // A blank follows each byte, even before a line break, and the break comes only after a full
    // line. Ten bytes by four leave two on the last line, which stays open.
    EXPECT_EQ(DebugDump::hexText(ten, 4), "f6 f7 f8 f9 \nfa fb fc fd \nfe ff ");
    EXPECT_EQ(DebugDump::hexText(ten, 1), "f6 \nf7 \nf8 \nf9 \nfa \nfb \nfc \nfd \nfe \nff \n");
    EXPECT_EQ(DebugDump::hexText(ten, 16), "f6 f7 f8 f9 fa fb fc fd fe ff ");

    const std::string twenty = DebugDump::hexText(countingBytes(20), 16);
    EXPECT_EQ(twenty, "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n10 11 12 13 ");
    // 32 bytes fill two lines exactly, so the text ends with a break.
    EXPECT_EQ(DebugDump::hexText(countingBytes(32), 16).back(), '\n');
    EXPECT_EQ(DebugDump::hexText({}, 16), "");
}

TEST(DebugDump, TextPiecesOfTheAlignmentEachEndingTheLine) {
    const std::vector<std::uint8_t> bytes = {'A', 'B', 0xE8, 'C', 'D'};
    // Alignment 0 gives one piece without a line end. The literal is split after \xE8 because C
    // and D are hexadecimal digits too and would be read as part of the escape.
    EXPECT_EQ(DebugDump::textPieces(bytes, 0), std::vector<std::string>{"AB\xE8"
                                                                        "CD"});
    EXPECT_EQ(DebugDump::textPieces(bytes, 1),
              (std::vector<std::string>{"A\n", "B\n", "\xE8\n", "C\n", "D\n"}));
    EXPECT_EQ(DebugDump::textPieces(bytes, 16), std::vector<std::string>{"AB\xE8"
                                                                         "CD\n"});
    // Five bytes by two give two full pieces and a rest of one, which still gets its line end,
    // unlike the open last line of a hexadecimal dump. The byte 0xE8 passes through unchanged.
    EXPECT_EQ(DebugDump::textPieces(bytes, 2), (std::vector<std::string>{"AB\n",
                                                                         "\xE8"
                                                                         "C\n",
                                                                         "D\n"}));
}
