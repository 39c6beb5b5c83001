// Reading the programming data in each release layout, converting it to 5.1
// and writing it back, against the simulated panel over a real pty.
#include "programming_fixture.h"

#include "panel/programming_data.h"
#include "panel/programming_state.h"
#include "panel/programming_transfer.h"

#include <gtest/gtest.h>

namespace {

// The index follows the order of the fixture's model constants, so 701 comes last: model702 (0)
// gives "702" and model701 (3) gives "701". The index is not range-checked; it must be 0 to 3.
const char* modelCodeOf(int modelIndex) {
    static const char* codes[] = {"702", "703", "704", "701"};
    return codes[modelIndex];
}

} // namespace

class ProgrammingTransfer : public ProgrammingAgainstSimulator {
  protected:
    struct MovedStructure {
        int model;
        const char* release;
        std::uint32_t from; // a structure as the older release keeps it
        std::uint32_t to;   // and where 5.1 keeps it
        std::uint32_t length;
    };

    // Two tests share these rows: one converts through a simulated panel, the other converts an
    // image in memory. Both expect `length` bytes at `to` to equal the pattern made for `from`, so
    // for the first row the 16 bytes of 0x38EB must turn up at 0x3DDC.
    static constexpr MovedStructure movedStructures[] = {
        {model702, "5.0", 0x38EB, 0x3DDC, 16},  // the 16-byte field
        {model701, "5.0", 0x3165, 0x3643, 70},  // the 70-byte field
        {model704, "4.0", 0xCF00, 0xE600, 42},  // the icon table's first record
        {model702, "3.0", 0x231C, 0x3058, 180}, // the codes
        {model703, "2.1", 0x3D08, 0x67CC, 400}, // the keys
        {model702, "1.0", 0x15AC, 0x3058, 180}, // the codes
    };
};

// Every region of every release layout, read in its order and at its place;
// the counter read where the release keeps it.
TEST_F(ProgrammingTransfer, ReadsEveryRegionOfEachReleaseLayout) {
    struct Row {
        int model;
        const char* release;
        int phases;
    };
    const Row rows[] = {{model702, "1.0", 6}, {model701, "2.0", 6}, {model704, "2.1", 6},
                        {model703, "3.0", 6}, {model704, "4.0", 6}, {model701, "5.0", 7},
                        {model704, "5.1", 7}};
    // The port number is also the pattern seed, so the rows use seeds 1 to 7 and data left from an
    // earlier row does not pass for this one's.
    int port = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << modelCodeOf(row.model) << " at " << row.release);
        // The simulator's layout functions are asked with a five-digit code such as "00702", while
        // the scenario takes the three-digit one.
        const std::string model = std::string("00") + modelCodeOf(row.model);
        sim::Installation& panel =
            startPanel(seededPanel(modelCodeOf(row.model), row.release, port, 4242), port);
        ASSERT_EQ(link.open(port), 0);
        // The sink outlives the row. Without this, the search for "Phase 7/7" in the last row
        // could find the text logged by the row before it.
        sink.clearLog();
        ProgrammingImage image = emptyProgrammingImage();
        std::uint32_t counter = 0;
        const PanelLayout layout = *buildPanelLayout(row.model);
        ASSERT_EQ(readProgramming(sink, link, layout, *dataReleaseOf(row.release), image, counter), 0);
        link.close();

        const auto regions = sim::programming::regions(model, row.release);
        auto expectedFrames = framesOf(regions);
        const auto counters = *sim::programming::counterPlaces(model, row.release);
        // Where the layout has a counter place in bank 255, its 4-byte read must come after the
        // frames of the regions. The comparison below covers order, addresses and lengths
        // together.
        if (counters.bank255)
            expectedFrames.emplace_back(*counters.bank255, 4);
        EXPECT_EQ(framesIn(panel, 255, sim::wire::Kind::Read), expectedFrames);
        const std::size_t bank0Reads = framesIn(panel, 0, sim::wire::Kind::Read).size();
        EXPECT_EQ(bank0Reads, counters.bank255 ? 2u : 1u);
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 16), pattern(0, 16, port));
        // An image offset is the address in bank 255, so the same `region.address` indexes both
        // the image and the panel's memory.
        for (const auto& region : regions)
            EXPECT_EQ(Bytes(image.begin() + region.address, image.begin() + region.address + region.length),
                      panel.memory(255, 0, region.address, region.length))
                << region.name;
        EXPECT_EQ(counter, 4242u);
        const std::string phases = std::to_string(row.phases);
        // rfind with position 0 can match only at the start, so this requires the log to begin
        // with message 157. The next two checks fix the number of phases from both sides: for six,
        // "Phase 6/6" is there and "Phase 7" is not.
        EXPECT_EQ(sink.logText().rfind(message(157), 0), 0u);
        EXPECT_NE(sink.logText().find("Phase " + phases + "/" + phases), std::string::npos);
        EXPECT_EQ(sink.logText().find("Phase " + std::to_string(row.phases + 1)), std::string::npos);
        ++port;
    }
}

// The kept 5.1 image written region by region, byte for byte; the counter
// written as kept, then plus 50 in bank 0 and in panel memory.
TEST_F(ProgrammingTransfer, WritesTheKeptImageAndTheCounterPlus50) {
    sim::Installation& panel = startPanel(seededPanel("703", "5.1", 1, 77));
    ProgrammingState& state = programmingState();
    state.target = emptyProgrammingImage();
    // The values run 1, 6, 11 and so on, wrapping to 0 at k = 51. As 5 is odd they repeat only
    // after 256 bytes, so data written a few bytes off its place shows up.
    for (std::uint32_t k = 0; k < state.target.size(); ++k)
        state.target[k] = static_cast<std::uint8_t>(k * 5 + 1);
    state.counter = 5000;
    // The expectations come from a copy taken before the write, so they do not depend on what
    // writeProgramming does to the shared state it sends from.
    const ProgrammingImage written = state.target;

    ASSERT_EQ(link.open(1), 0);
    ASSERT_EQ(writeProgramming(sink, model703), 0);
    link.close();

    const auto regions = sim::programming::regions("00703", "5.1");
    // The regions account for all but one of the write frames in bank 255.
    EXPECT_EQ(framesIn(panel, 255, sim::wire::Kind::Write).size(), framesOf(regions).size() + 1);
    const std::uint32_t marker = *sim::programming::marker51("00703");
    for (const auto& region : regions) {
        Bytes expected(written.begin() + region.address, written.begin() + region.address + region.length);
        // One byte is not expected as the image has it: if the marker lies in this region, the
        // panel must hold 0x3C there.
        if (marker >= region.address && marker < region.address + region.length)
            expected[marker - region.address] = 0x3C;
        const auto counter = sim::programming::counterPlaces("00703", "5.1")->bank255;
        if (*counter >= region.address && *counter < region.address + region.length)
            std::fill_n(expected.begin() + (*counter - region.address), 4, 0); // checked below
        Bytes got = panel.memory(255, 0, region.address, region.length);
        // The counter's bytes are blanked on both sides, since the panel ends with the raised
        // counter there and not the image's bytes. Only the first byte's address is tested, so the
        // fill relies on all four lying in the same region.
        if (*counter >= region.address && *counter < region.address + region.length)
            std::fill_n(got.begin() + (*counter - region.address), 4, 0);
        EXPECT_EQ(got, expected) << region.name;
    }
    EXPECT_EQ(panel.memory(255, 0, 0x5222, 1), Bytes{0x3C});
    EXPECT_EQ(counterAt(panel, 0, 0x0D36), 5050u);
    EXPECT_EQ(counterAt(panel, 255, 0xD29E), 5050u);
    std::vector<std::uint32_t> counterWrites;
    // Picks out the 4-byte writes in bank 0 or at 0xD29E, in the order they arrived. Two bytes are
    // enough to tell the values apart: 5050 is 0x13BA, sent as BA 13.
    for (const sim::MemoryWrite& w : panel.writes())
        if (w.data.size() == 4 && (w.bank == 0 || w.address == 0xD29E))
            counterWrites.push_back(w.data[0] | w.data[1] << 8);
    EXPECT_EQ(counterWrites, (std::vector<std::uint32_t>{5000, 5050, 5050}));
    EXPECT_EQ(state.counter, 5050u);
    EXPECT_NE(sink.logText().find(message(159)), std::string::npos);
}

// From a panel at an older release to what a 5.1 panel holds after the write-back.
TEST_F(ProgrammingTransfer, ConvertedDataWrittenBackAfterTheFlash) {
    int port = 1;
    for (const MovedStructure& row : movedStructures) {
        SCOPED_TRACE(testing::Message() << modelCodeOf(row.model) << " at " << row.release);
        sim::Installation& panel = startPanel(seededPanel(modelCodeOf(row.model), row.release, 3, 900), port);
        context.portNumber = port;
        ASSERT_EQ(link.open(port), 0);
        // The converted data is not returned. It stays in the shared programming state, from which
        // writeProgramming takes it after the panel has been replaced.
        ASSERT_EQ(convertToRelease51(sink, row.model, row.release), 0);
        link.close();
        const std::size_t framesBeforeFlash = panel.frames().size();
        EXPECT_TRUE(framesIn(panel, 255, sim::wire::Kind::Write).empty());

        // The new panel gets another seed (200) and counter (1), so pattern 3 and the counter 950,
        // which is 900 + 50, can only have come from the old panel's data.
        panel.replacePanel(seededPanel(modelCodeOf(row.model), "5.1", 200, 1));
        ASSERT_EQ(link.open(port), 0);
        ASSERT_EQ(writeProgramming(sink, row.model), 0);
        link.close();
        EXPECT_GT(panel.frames().size(), framesBeforeFlash);
        EXPECT_EQ(panel.memory(255, 0, row.to, row.length), pattern(row.from, row.length, 3));
        EXPECT_EQ(counterAt(panel, 0, 0x0D36), 950u);
        ++port;
    }
}

// The same conversion of an image in hand, as the panel's memory holds it, with no panel.
TEST_F(ProgrammingTransfer, AnImageInHandMovesTheSameStructures) {
    for (const MovedStructure& row : movedStructures) {
        SCOPED_TRACE(testing::Message() << modelCodeOf(row.model) << " at " << row.release);
        // The pattern starts at address 0 and fills the whole image, so each byte is the one a
        // panel seeded with 3 would hold at that address.
        const Bytes memory = pattern(0, programmingImageSize, 3);
        const std::optional<ProgrammingImage> converted =
            convertedToRelease51(row.model, row.release, ProgrammingImage(memory.begin(), memory.end()));
        ASSERT_TRUE(converted);
        EXPECT_EQ(Bytes(converted->begin() + row.to, converted->begin() + row.to + row.length),
                  pattern(row.from, row.length, 3));
    }
    // No image comes back for a source that is already 5.1, for a model without a layout at that
    // release, or for an image of the wrong size (16 bytes).
    EXPECT_FALSE(convertedToRelease51(model702, "5.1", emptyProgrammingImage()));
    EXPECT_FALSE(convertedToRelease51(model701, "1.0", emptyProgrammingImage()));
    EXPECT_FALSE(convertedToRelease51(model702, "5.0", ProgrammingImage(16)));
}

// The first two records carry 2 and 1 in their third byte. Coming from 2.0 the 2 must become 3
// while the 1 stays; coming from 2.1 both stay. The JSON piece starts with a comma because
// seededPanel appends it after the "programming" object.
TEST_F(ProgrammingTransfer, Release20GetsThe8ByteTableFixAnd21DoesNot) {
    // 702: 40 records of 8 bytes at 0x1068, kept there in every layout.
    const std::string table =
        R"(, "memory": {"255": {"0x1068": "00 00 02 00 00 00 00 00 00 00 01 00 00 00 00 00"}})";
    for (const char* release : {"2.0", "2.1"}) {
        SCOPED_TRACE(release);
        sim::Installation& panel = startPanel(seededPanel("702", release, 1, 0, table));
        ASSERT_EQ(link.open(1), 0);
        ASSERT_EQ(convertToRelease51(sink, model702, release), 0);
        panel.replacePanel(seededPanel("702", "5.1", 9, 0));
        ASSERT_EQ(writeProgramming(sink, model702), 0);
        link.close();
        const bool fixed = std::string(release) == "2.0";
        EXPECT_EQ(panel.memory(255, 0, 0x1068 + 2, 1), Bytes{static_cast<std::uint8_t>(fixed ? 3 : 2)});
        EXPECT_EQ(panel.memory(255, 0, 0x1068 + 10, 1), Bytes{1});
    }
}

TEST_F(ProgrammingTransfer, RefusedBeforeAnythingIsRead) {
    struct Row {
        int model;
        const char* release;
        const char* logged;
    };
    // The first row is a known release that this model has no layout for. 5.1 gets the same
    // message as the unknown 6.0, since it is the target of the conversion and not a source.
    const Row rows[] = {{model701, "1.0", "no programming-data layout at release 1.0"},
                        {model702, "6.0", "Release \"6.0\" is not a panel release"},
                        {model702, "5.1", "Release \"5.1\" is not a panel release"}};
    sim::Installation& panel = startPanel(seededPanel("702", "5.1", 1));
    ASSERT_EQ(link.open(1), 0);
    for (const Row& row : rows) {
        sink.clearLog();
        EXPECT_EQ(convertToRelease51(sink, row.model, row.release), 1);
        EXPECT_NE(sink.logText().find(row.logged), std::string::npos) << sink.logText();
    }
    // The link is open throughout, so an empty list shows that neither opening it nor the refused
    // calls sent a frame.
    EXPECT_TRUE(panel.frames().empty());
}

TEST_F(ProgrammingTransfer, AFailedReadFailsTheConversion) {
    sim::Installation& panel = startPanel(seededPanel("702", "5.0", 1));
    ASSERT_EQ(link.open(1), 0);
    // The fault begins at the fifth frame and lasts for ten, giving 4 + 10 = 14 frames. An
    // eleventh try would get a good answer, so the count also fixes where the reading gives up.
    panel.injectFault({sim::FaultKind::BadChecksum, 5, 10});
    EXPECT_EQ(convertToRelease51(sink, model702, "5.0"), 1);
    EXPECT_EQ(panel.frames().size(), 14u); // four good frames, then the fifth ten times, no other
}
