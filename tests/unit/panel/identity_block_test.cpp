// The identity block's rules as pure functions: the serial made from the
// factory number, the serial field, the clock correction and its field.
#include "panel/identity_block.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace IdentityBlock;

// A number of up to nine digits is set right-aligned in nine places and followed by a 0: 42 gives
// seven blanks, "42" and "0". A ten-digit number takes all ten places itself. With UPDATE the
// serial is thus 16 characters long in both cases.
TEST(IdentityBlock, SerialMadeFromTheFactoryNumber) {
    const struct {
        std::uint32_t factory;
        const char* serial;
    } cases[] = {
        {123456789, "1234567890UPDATE"},   {42, "       420UPDATE"},         {0, "        00UPDATE"},
        {4294967295u, "4294967295UPDATE"}, {1000000000, "1000000000UPDATE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialFromFactoryNumber(c.factory), c.serial) << c.factory;
}

// An empty field keeps the panel's serial and 16 letters or digits are used as they are. The
// doubtful ones are 15 or 17 long, or have 16 with a blank or a byte beyond ASCII.
TEST(IdentityBlock, SerialFieldIsKeptUsedOrQuestioned) {
    EXPECT_EQ(serialFieldUse(""), SerialField::KeepPanelSerial);
    EXPECT_EQ(serialFieldUse("AB12CD34EF56GH78"), SerialField::UseField);
    for (const char* field :
         {"AB12CD34EF56GH7", "AB12CD34EF56GH789", "AB12CD34EF56 H78", "AB12CD34EF56GH7\xe9"})
        EXPECT_EQ(serialFieldUse(field), SerialField::AskUser) << field;
}

// Both limits, -100 and 100, belong to the range. Values outside are not pulled to the nearest
// limit: 101 becomes 0, not 100.
TEST(IdentityBlock, ClockCorrectionOutsideItsRangeBecomesZero) {
    for (std::int32_t kept : {-100, -1, 0, 100})
        EXPECT_EQ(correctedClock(kept), kept);
    for (std::int32_t cleared : {-101, 101, 150, INT32_MIN, INT32_MAX})
        EXPECT_EQ(correctedClock(cleared), 0) << cleared;
}

// The whole text must be a number that fits 32 bits, otherwise there is no value. The range is not
// judged here: "500" parses, though correctedClock would turn it into 0.
TEST(IdentityBlock, TypedClockCorrectionIsADecimalInteger) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"500", 500},
        {"-20", -20},
        {"+7", 7},
        {"0", 0},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {" 5", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseClockCorrection(c.text), c.value) << '"' << c.text << '"';
}

TEST(IdentityBlock, BrandNumberFollowsTheBrandCode) {
    Bytes block{};
    markUpdated(block, 0xC3); // the Brevano row's code
    EXPECT_EQ(block[44], 0xB2);
    EXPECT_EQ(block[45], 0x55);
    // Code 0xC3 has brand number 10, which lands in byte 50.
    EXPECT_EQ(block[50], 10);
    EXPECT_EQ(block[51], 0);
    EXPECT_EQ(brandNumber(0x5A), 0);
    EXPECT_EQ(brandNumber(0x96), 12);
    // Codes 0x5A and 0x00 both give 0, so a brand number does not lead back to one code.
    EXPECT_EQ(brandNumber(0x00), 0);
}

} // namespace
