/*
 * Checks how the identity bytes a device reports are turned into decisions: the model, a new boot,
 * refused module releases, and whether calibration and name are accepted. Most cases start from
 * one 26-byte block in which a test changes just the bytes its question depends on. The tables
 * pair such input with the expected answer, with values on both sides of a limit where there is
 * one.
 */
#include "devices/gsm_identity.h"
#include "devices/keypad_identity.h"
#include "devices/transceiver_identity.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 26-byte identity block with the given release text at byte 18 and bytes 22-25.
std::vector<std::uint8_t> identityBlock(const char* release, std::array<std::uint8_t, 4> tail = {}) {
    // The filler is not zero, so a function that looks at the wrong offset does not find an empty
    // field by chance.
    std::vector<std::uint8_t> block(26, 0x33);
    // At most four characters go to bytes 18 to 21, without a closing zero, since the tail follows
    // directly.
    std::memcpy(block.data() + 18, release, std::min<std::size_t>(4, std::strlen(release)));
    // Without a given tail, bytes 22 to 25 become zero, which none of the signatures matches.
    std::copy(tail.begin(), tail.end(), block.begin() + 22);
    return block;
}

} // namespace

TEST(KeypadIdentity, ModelFromKindAndSweep) {
    struct Case {
        std::uint8_t kind;
        // The sweep matters for kinds without a model of their own: 0x00 and 0x30 in the first
        // give TolmKb, 0x28 in the second gives TolmKa. Brisko is the same in both.
        bool firstSweep;
        KeypadModel expected;
    };
    const Case cases[] = {
        {0x10, true, KeypadModel::Brisko},      {0x10, false, KeypadModel::Brisko},
        {0x08, false, KeypadModel::Quillo},     {0x18, true, KeypadModel::NotUpdated},
        {0x20, false, KeypadModel::NotUpdated}, {0x00, true, KeypadModel::TolmKb},
        {0x28, false, KeypadModel::TolmKa},     {0x30, true, KeypadModel::TolmKb},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keypadModel(c.kind, c.firstSweep), c.expected) << int(c.kind) << " sweep " << c.firstSweep;

    const std::array<std::uint8_t, 11> information{0, 0, 0, 0xFF};
    // Bits 3 to 5 are 8 + 16 + 32 = 0x38. The result stays in place, not shifted down, so it
    // compares directly with kinds such as 0x10.
    EXPECT_EQ(keypadKind(information), 0x38) << "only bits 3-5 of byte 3";
    EXPECT_TRUE(needsMemoryCheck(KeypadModel::Quillo));
    EXPECT_TRUE(needsMemoryCheck(KeypadModel::TolmKa));
    EXPECT_FALSE(needsMemoryCheck(KeypadModel::TolmKb));
    EXPECT_FALSE(needsMemoryCheck(KeypadModel::Brisko));
}

TEST(KeypadIdentity, NewBootFromSignatureOrRelease) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> identity;
        // The kind sets the release that counts as new: 1.03 for 0x10, 1.04 for 0x08 and 1.11 for
        // 0x28. A whole signature in bytes 22 to 25 decides without it.
        std::uint8_t kind;
        bool newBoot;
    };
    const Case cases[] = {
        {"0x55 0xAA signature", identityBlock("9.99", {0x55, 0xAA, 0, 0}), 0x00, true},
        {"0x00 0x00 0xFF 0xFF signature", identityBlock("9.99", {0x00, 0x00, 0xFF, 0xFF}), 0x10, true},
        {"no signature, old release", identityBlock("1.02"), 0x10, false},
        {"Brisko release 1.03", identityBlock("1.03"), 0x10, true},
        {"1.03 is not new for a Quillo", identityBlock("1.03"), 0x08, false},
        {"Quillo release 1.04", identityBlock("1.04"), 0x08, true},
        {"other kinds: 1.11", identityBlock("1.11"), 0x28, true},
        {"other kinds: 1.04 is old", identityBlock("1.04"), 0x28, false},
        {"half a signature", identityBlock("1.00", {0x55, 0x00, 0, 0}), 0x00, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keypadHasNewBoot(c.identity, c.kind), c.newBoot) << c.what;

    EXPECT_TRUE(usesAlternateTolmKbImages(identityBlock("1.00", {0, 0, 0xA5, 0xA5})));
    // Both of the last two bytes must be 0xA5; one alone does not select the alternate images.
    EXPECT_FALSE(usesAlternateTolmKbImages(identityBlock("1.00", {0, 0, 0xA5, 0x00})));
}

// A release is refused when a listed one begins with it, so a text cut short, even to nothing, is
// refused too. Longer text than a listed release passes.
TEST(GsmIdentity, ModuleReleaseRefusalList) {
    struct Case {
        std::string release;
        bool refused;
    };
    const Case cases[] = {
        {"1137B02SIM900M64_ST", true},
        {"1137B11SIM900M64_ST_TCP_SERVER", true},
        {"1137B02", true},                     // a proper prefix of a listed release
        {"", true},                            // the empty prefix of every listed release
        {"1137B02SIM900M64_ST_NEW", false},    // a listed release with more appended
        {"1137B12SIM900M64_ST", false},        // not listed
        {"1137B09SIM900M64_ST_DTMF_JD", true}, // prefix of the long DTMF release
    };
    for (const Case& c : cases)
        EXPECT_EQ(gsmModuleReleaseRefused(c.release), c.refused) << '"' << c.release << '"';
}

TEST(GsmIdentity, ModuleReleaseTextEndsAtTheFirstZero) {
    std::array<std::uint8_t, 30> bytes{};
    // Seven characters, the zero and four more bytes make 12, so there is text after the end that
    // must not appear in the result.
    std::memcpy(bytes.data(), "1137B12\0junk", 12);
    EXPECT_EQ(gsmModuleRelease(bytes), "1137B12");
    // With no zero left, the array's length has to end the text.
    bytes.fill('A');
    EXPECT_EQ(gsmModuleRelease(bytes), std::string(30, 'A')) << "at most 30 characters";
}

TEST(GsmIdentity, HardwareGenerationAndCalibration) {
    EXPECT_TRUE(gsmHasCurrentHardware(identityBlock("2.05")));
    EXPECT_TRUE(gsmHasCurrentHardware(identityBlock("3.01")));
    EXPECT_FALSE(gsmHasCurrentHardware(identityBlock("1.11")));
    // A leading 2 is not enough: "23.0" fails where "2.05" passes.
    EXPECT_FALSE(gsmHasCurrentHardware(identityBlock("23.0")));

    struct Case {
        std::int16_t value;
        bool kept;
    };
    for (const Case& c : {Case{0, true}, Case{200, true}, Case{-200, true}, Case{201, false},
                          Case{-201, false}, Case{32767, false}}) {
        auto identity = identityBlock("2.00");
        // The value is signed and stored low byte first: -200 is 0xFF38, so byte 16 gets 0x38 and
        // byte 17 gets 0xFF. Both limits, 200 and -200, are still accepted.
        identity[16] = static_cast<std::uint8_t>(c.value & 0xFF);
        identity[17] = static_cast<std::uint8_t>((c.value >> 8) & 0xFF);
        EXPECT_EQ(gsmCalibrationPlausible(identity), c.kept) << c.value;
    }
    auto identity = identityBlock("2.00", {0x01, 0x00, 0x01, 0x00});
    // Low byte first, 01 00 reads as 1; the other order would give 256.
    EXPECT_EQ(identityWord(identity, 22), 1);
    EXPECT_EQ(identityWord(identity, 24), 1);
}

TEST(TransceiverIdentity, NameAtBytes10To25) {
    std::vector<std::uint8_t> block(26, 0);
    std::memcpy(block.data() + 10, "TOLM-M INTERFACE", 16);
    EXPECT_TRUE(isTransceiverName(block));
    // Byte 25 is the last of the 16 name bytes, so this shows that the comparison runs to the end.
    block[25] = 'X';
    EXPECT_FALSE(isTransceiverName(block));
    // The first 20 bytes still match the name as far as they go, so the length must be checked as
    // well.
    EXPECT_FALSE(isTransceiverName(std::span(block.data(), 20))) << "a short block is not a name";
}
