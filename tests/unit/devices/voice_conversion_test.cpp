// The conversion of an old voice board layout and the copy of one message,
// as pure functions on memory images; slots worked out here from the 5.00
// partition's intervals.
#include "devices/voice_conversion.h"
#include "images/catalogue.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Address of the tenth of a second `below` tenths under the top of the data.
constexpr std::uint32_t tenthBelowTop(std::uint32_t below) {
    // Integer division gives 17281 whole tenths, so the top lands at 5000 + 250 * 17281 = 4325250
    // and each tenth takes 250 bytes. With `below` = 11520 the result is 1445250. The subtraction
    // is unsigned, so `below` must not exceed 17281.
    return 5000 + 250 * (4320360 / 250 - below);
}

// Keeps the four boards of one conversion together, so that a test with several cases can swap
// them for fresh ones in one step.
struct Images {
    VoiceImage source, reference, work, destination;
};

// A test fills `source`, calls convert() and reads `destination`, `flags` and `log`. convert()
// itself clears neither of the last two, so log lines add up over several calls within one test.
class VoiceConversionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MessageCatalogue::select(MessageCatalogue::English);
        // The copy stops at 0x41FFF0 and so leaves out the last sixteen bytes of the stored
        // 0x420000, which begin with the "5.00" marker.
        std::memcpy(images->reference.data(), VoiceReferenceSet.data(), 0x41FFF0);
    }

    // An old message with bytes of its own at `start`.
    void record(int message, std::uint32_t start, std::uint32_t length,
                std::uint16_t type = VoiceType::slow) {
        // The end of an entry is exclusive: start + length is one past the last recorded byte.
        images->source.setEntry(message, {start, start + length, type});
        // The pattern starts at message * 7 modulo 256, so neighbouring messages begin differently
        // (99 with 181, 100 with 188) and a copy from the wrong one shows up.
        for (std::uint32_t i = 0; i < length; ++i)
            images->source.data()[start + i] = static_cast<std::uint8_t>(message * 7 + i);
    }
    // The old messages 26-31 present, so that 77 keeps its own recording.
    void recordMessages26to31() {
        // The six recordings start at 426000 to 431000 and take 500 bytes each, clear of the areas
        // the tests use for their own messages.
        for (int m = 26; m <= 31; ++m)
            record(m, 400000 + static_cast<std::uint32_t>(m) * 1000, 500);
    }

    void convert() {
        convertFromOldLayout(images->source, images->reference, images->work, images->destination, flags,
                             [this](const std::string& line) { log.push_back(line); });
    }

    std::vector<std::uint8_t> bytes(const VoiceImage& image, const VoiceEntry& entry) const {
        return std::vector<std::uint8_t>(image.data() + entry.start, image.data() + entry.end);
    }

    std::unique_ptr<Images> images = std::make_unique<Images>();
    VoiceWriteFlags flags;
    std::vector<std::string> log;
};

TEST_F(VoiceConversionTest, AMessageLongerThanItsSlotIsCutAndTheLostTenthsRoundedDown) {
    // Old 100 goes to 244, alone in 100 tenths: a free slot of 24999 bytes.
    const std::uint32_t slotStart = tenthBelowTop(11520);
    // 5001 bytes do not fit. At 250 bytes a tenth for slow that is 20 whole tenths, at 400 for
    // fast it is 12; the remainder is dropped in both.
    const struct {
        std::uint16_t type;
        int lostTenths;
    } cases[] = {{VoiceType::slow, (30000 - 24999) / 250}, {VoiceType::fast, (30000 - 24999) / 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Fresh boards need SetUp() again, since the new reference image has not yet been filled
        // from the stored set.
        images = std::make_unique<Images>();
        SetUp();
        log.clear();
        recordMessages26to31();
        record(100, 200000, 30000, c.type);
        convert();
        // The entry ends at the last byte that fits, 1445250 + 24999 = 1470249, and keeps the type
        // of the old recording.
        EXPECT_EQ(images->destination.entry(244), (VoiceEntry{slotStart, slotStart + 24999, c.type}));
        EXPECT_TRUE(flags.isSet(244));
        // The logged numbers count from zero, so old 100 and new 244 appear as 99 and 243.
        // Comparing the whole log also proves that messages 26-31 add no line.
        EXPECT_EQ(log, std::vector<std::string>{MessageCatalogue::format(43, 99, 243, c.lostTenths)});
        const auto placed = bytes(images->destination, images->destination.entry(244));
        // The first 24999 bytes must match, which shows that the cut takes the tail and not the
        // beginning.
        EXPECT_TRUE(std::equal(placed.begin(), placed.end(), images->source.data() + 200000));
    }
}

// Ten and eleven bytes stand on either side of the limit: 98 is dropped and 99 is the shortest
// length that is placed.
TEST_F(VoiceConversionTest, AShorterMessageGoesOverWholeAndTenBytesOrLessAreNotPlaced) {
    recordMessages26to31();
    record(97, 200000, 3000);                // -> 241
    record(98, 210000, 10);                  // -> 242: too short
    record(99, 220000, 11, VoiceType::fast); // -> 243
    convert();
    const std::uint32_t start241 = tenthBelowTop(11570);
    EXPECT_EQ(images->destination.entry(241), (VoiceEntry{start241, start241 + 3000, VoiceType::slow}));
    EXPECT_TRUE(std::equal(images->source.data() + 200000, images->source.data() + 203000,
                           images->destination.data() + start241));
    const std::uint32_t start242 = tenthBelowTop(11550);
    // A closed slot keeps its partition start but is one byte long and of slow type. Its write
    // flag stays clear, unlike that of a slot that received a recording.
    EXPECT_EQ(images->destination.entry(242), (VoiceEntry{start242, start242 + 1, VoiceType::slow}))
        << "its partition slot, closed";
    EXPECT_FALSE(flags.isSet(242));
    const std::uint32_t start243 = tenthBelowTop(11540);
    EXPECT_EQ(images->destination.entry(243), (VoiceEntry{start243, start243 + 11, VoiceType::fast}));
    // Neither a message that fits nor one dropped for being too short is reported.
    EXPECT_TRUE(log.empty());
}

// Each packed message starts one byte after the end of the one before: 5000-6000, then 6001-6501,
// then 6502-7202. The absent 3 and 4 take no room, and 3 gets the entry {0, 1, none}.
TEST_F(VoiceConversionTest, MessagesWithoutAFixedSlotArePackedUpwardsFrom5000) {
    recordMessages26to31();
    record(1, 100000, 1000);
    record(2, 110000, 500, VoiceType::fast);
    record(5, 120000, 700);
    convert();
    EXPECT_EQ(images->destination.entry(1), (VoiceEntry{5000, 6000, VoiceType::slow}));
    EXPECT_EQ(images->destination.entry(2), (VoiceEntry{6001, 6501, VoiceType::fast}));
    EXPECT_EQ(images->destination.entry(5), (VoiceEntry{6502, 7202, VoiceType::slow}));
    EXPECT_EQ(images->destination.entry(3), (VoiceEntry{0, 1, VoiceType::none}));
    EXPECT_TRUE(std::equal(images->source.data() + 110000, images->source.data() + 110500,
                           images->destination.data() + 6001));
}

// Old 77 is present in both passes, so the change in 212 comes from message 26 alone.
TEST_F(VoiceConversionTest, AMissingOldMessage26To31BringsTheReferenceAndOld77TakesItToo) {
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "26 missing" : "26-31 present");
        images = std::make_unique<Images>();
        SetUp();
        // Flags set in the first pass would otherwise satisfy the checks of the second.
        flags.clear();
        recordMessages26to31();
        // Just the entry is blanked while the recorded bytes stay in the image, so absence has to
        // be judged by the entry.
        if (missing)
            images->source.setEntry(26, {});
        record(77, 300000, 6000); // -> 212
        convert();
        const VoiceEntry reference255 = images->reference.entry(255);
        const VoiceEntry reference212 = images->reference.entry(212);
        const VoiceEntry entry255 = images->destination.entry(255);
        const VoiceEntry entry212 = images->destination.entry(212);
        if (missing) {
            EXPECT_EQ(entry255.length(), reference255.length());
            EXPECT_EQ(bytes(images->destination, entry255), bytes(images->reference, reference255));
            EXPECT_EQ(bytes(images->destination, entry212), bytes(images->reference, reference212));
        } else {
            // All six old recordings are 500 bytes long, so this length shows that an old one was
            // taken and not the reference.
            EXPECT_EQ(entry255.length(), 500u);
            EXPECT_EQ(entry212.length(), 6000u);
            EXPECT_TRUE(std::equal(images->source.data() + 300000, images->source.data() + 306000,
                                   images->destination.data() + entry212.start));
        }
        EXPECT_TRUE(flags.isSet(255));
        EXPECT_TRUE(flags.isSet(212));
    }
}

TEST_F(VoiceConversionTest, TheReferenceKeepsItsMessages321To370And381To385AndTheRestIsClosed) {
    recordMessages26to31();
    convert();
    // The first and last message of both kept ranges; 375 further down lies between the two.
    for (int m : {321, 370, 381, 385}) {
        EXPECT_EQ(images->destination.entry(m), images->reference.entry(m)) << m;
        EXPECT_TRUE(flags.isSet(m)) << m;
    }
    // Message 300 has index 29 in the group 271-370, whose 1250000 bytes less one give 12499 per
    // slot: 1737750 + 29 * 12499 = 2100221.
    const std::uint32_t start300 =
        tenthBelowTop(10350) + 29 * ((tenthBelowTop(5350) - tenthBelowTop(10350) - 1) / 100);
    EXPECT_EQ(images->destination.entry(300), (VoiceEntry{start300, start300 + 1, VoiceType::slow}));
    EXPECT_FALSE(flags.isSet(300));
    EXPECT_FALSE(flags.isSet(375));
}

// The first two copies must be refused, one for lack of room at the destination and one for a
// source that runs past the memory. A refusal logs message 42 with the destination number and
// leaves flag and entry as they were.
TEST_F(VoiceConversionTest, ACopyNeverReadsOrWritesOutsideTheMessageData) {
    VoiceImage& destination = images->destination;
    VoiceImage& source = images->source;
    destination.setEntry(10, {0x41F000, 0x41F100, VoiceType::slow});
    destination.setEntry(11, {100000, 100000, VoiceType::none});
    source.setEntry(1, {200000, 208000, VoiceType::slow});     // longer than what is left above 0x41F000
    source.setEntry(2, {0x41FF00, 0x420100, VoiceType::slow}); // ends beyond the memory
    source.setEntry(3, {300000, 300500, VoiceType::fast});
    const VoiceLog toLog = [this](const std::string& line) { log.push_back(line); };
    copyMessage(10, 1, destination, source, flags, toLog);
    copyMessage(11, 2, destination, source, flags, toLog);
    EXPECT_EQ(log,
              (std::vector<std::string>{MessageCatalogue::format(42, 10), MessageCatalogue::format(42, 11)}));
    EXPECT_FALSE(flags.isSet(10));
    EXPECT_EQ(destination.entry(10), (VoiceEntry{0x41F000, 0x41F100, VoiceType::slow}));

    // An accepted copy takes length and type from the source. The old entry of 11 was empty, so
    // its former length does not limit the copy.
    copyMessage(11, 3, destination, source, flags, toLog);
    EXPECT_EQ(destination.entry(11), (VoiceEntry{100000, 100500, VoiceType::fast})) << "keeps its start";
    EXPECT_TRUE(flags.isSet(11));
}

} // namespace
