/*
 * Drives the debug page's read and write commands end to end: a fake page supplies the field
 * texts, the command turns them into a transfer over the link, and a simulated panel records the
 * frames that reach it. Panel memory, inputs and answers to message boxes have to be in place
 * before the command is called, because it runs to its end in one call. The outcome is then judged
 * from two sides: what the page shows (dump, messages, gauge) and what the panel received.
 */
#include "link_sim_fixture.h"
#include "service/debug_commands.h"
#include "service_debug_page_fake.h"
#include "text/message_catalogue.h"

#include <numeric>

namespace {

// Gives consecutive values, so a lost, repeated or shifted byte shows up in a comparison. The
// values wrap after 0xFF; counting(20, 0xA0) runs from 0xA0 to 0xB3 and counting(100, 0x80) ends
// at 0xE3, both without wrapping.
sim::Bytes counting(std::size_t count, std::uint8_t first = 0) {
    sim::Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The "Debug" page's commands on the serial line, against a simulated panel on COM 1.
class DebugPageSerial : public LinkAgainstSimulator {
  protected:
    // The catalogue selection is global state, so it is set for each test before texts are
    // compared. Some expected messages are Italian even with English selected and are compared as
    // they stand.
    void SetUp() override {
        LinkAgainstSimulator::SetUp();
        MessageCatalogue::select(MessageCatalogue::English);
    }

    // Queues an Ok for each message box the command will show.
    void expectBoxes(int count) {
        for (int i = 0; i < count; ++i)
            page.pageSink.answer(Answer::Ok);
    }

    // GoogleTest builds a new fixture for each test, so changed inputs do not leak into the next
    // one. Within one test they do persist from command to command.
    FakeDebugPage page;
};

} // namespace

TEST_F(DebugPageSerial, TheInitialValuesReadTwentyBytesOfBank0At0x8800) {
    sim::Installation& panel = startPanel(panelScenario());
    panel.setMemory(0, 0, 0x8800, counting(20, 0xA0));

    ASSERT_EQ(runDebugRead(page), 0);
    // A line is closed after 16 bytes, and the space after its last byte stays before the newline.
    // The remaining four bytes do not fill a line, so no newline follows them.
    EXPECT_EQ(page.dump, "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af \nb0 b1 b2 b3 ");
    ASSERT_EQ(panel.frames().size(), 1u);
    const sim::wire::Request frame = panel.frames()[0];
    EXPECT_EQ(frame.bank, 0);
    EXPECT_EQ(frame.address, 0x8800u);
    EXPECT_EQ(frame.length, 20u);
    EXPECT_EQ(frame.page, 0);
    EXPECT_FALSE(frame.positionScrambled);
    // The page's gauge followed the transfer; the window's was left alone.
    EXPECT_EQ(page.pageSink.gaugeValues(), std::vector<int>{0});
    EXPECT_TRUE(sink.gaugeValues().empty());
    // The transfer reports to the page's sink, so the window's own sink has to be back on the link
    // once the command ends.
    EXPECT_EQ(link.progressSink(), &sink);
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(page.continuousRead);
}

// Alignment 0 hands over the text in one piece without a newline. Any other value cuts it into
// pieces of that many bytes, each closed by a newline, the short last one too: six bytes at
// alignment 4 give four and then two. The byte 0xE8 must pass through unconverted.
TEST_F(DebugPageSerial, TextViewInLinesOfTheAlignment) {
    sim::Installation& panel = startPanel(panelScenario());
    panel.setMemory(0, 0, 0x8800, sim::Bytes{'V', 'e', 's', 't', 'a', 0xE8});
    page.in.countText = "6";
    page.in.textView = true;
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"0", {"Vesta\xE8"}},
        {"1", {"V\n", "e\n", "s\n", "t\n", "a\n", "\xE8\n"}},
        {"16", {"Vesta\xE8\n"}},
        {"4", {"Vest\n", "a\xE8\n"}},
    };
    for (const auto& [alignment, pieces] : cases) {
        SCOPED_TRACE(alignment);
        page.in.alignmentText = alignment;
        ASSERT_EQ(runDebugRead(page), 0);
        EXPECT_EQ(page.appended, pieces);
    }
}

// The same alignment 0 that the text view accepts is an error here. The refusal leaves the fake
// page's starting text in the dump and switches the continuous read off, so it does not go on
// repeating the error.
TEST_F(DebugPageSerial, HexadecimalViewWithAlignment0IsRefusedAndTheDumpKept) {
    startPanel(panelScenario());
    page.in.alignmentText = "0";
    expectBoxes(1);
    EXPECT_NE(runDebugRead(page), 0);
    EXPECT_EQ(page.messages(), std::vector<std::string>{"Allignement cannot be 0"});
    EXPECT_EQ(page.pageSink.questions()[0].caption, "Error");
    EXPECT_EQ(page.dump, "untouched");
    EXPECT_FALSE(page.continuousRead);
}

TEST_F(DebugPageSerial, RefusalsBeforeAnythingIsSent) {
    sim::Installation& panel = startPanel(panelScenario());
    struct Case {
        const char* name;
        void (*set)(DebugPageInputs&);
        std::string message;
    };
    // The values sit just past what is accepted: 65537 is one above the 65536-byte buffer, 256 is
    // one above the largest byte, and "2O" ends in the letter O, which a parser stopping at the
    // first bad character would take as 2.
    const Case cases[] = {
        {"address", [](DebugPageInputs& in) { in.addressText = "88G0"; }, "Address value not valid"},
        {"count above the buffer", [](DebugPageInputs& in) { in.countText = "65537"; },
         "Numero troppo grande: si leggono al massimo 65536 byte"},
        {"count not a number", [](DebugPageInputs& in) { in.countText = "2O"; },
         "Valore non valido nel campo \"Numero\""},
        {"page byte above 255", [](DebugPageInputs& in) { in.pageText = "256"; },
         "Valore non valido nel campo \"Dispositivo\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page per case keeps the messages, the dump and the continuous-read flag of one
        // refusal from hiding a failure in the next.
        FakeDebugPage fresh;
        fresh.pageSink.answer(Answer::Ok);
        c.set(fresh.in);
        EXPECT_NE(runDebugRead(fresh), 0);
        EXPECT_EQ(fresh.messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(fresh.continuousRead);
        EXPECT_EQ(fresh.dump, "untouched");
    }
    // Checked after the loop, so one frame sent by any of the cases fails the test.
    EXPECT_TRUE(panel.frames().empty());
}

TEST_F(DebugPageSerial, AFailedReadSaysSoAndEndsTheContinuousRead) {
    mapMissingDevice(2);
    page.in.portText = "2";
    expectBoxes(1);
    EXPECT_NE(runDebugRead(page), 0);
    EXPECT_EQ(page.messages(), std::vector<std::string>{"Reading error"});
    EXPECT_FALSE(page.continuousRead);
    EXPECT_EQ(page.dump, "untouched");
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DebugPageSerial, DeviceListAndMemoryBoxesPickTheBank) {
    sim::Scenario scenario = panelScenario();
    scenario.devices.push_back({0x42, 3});
    sim::Installation& panel = startPanel(scenario);
    page.in.countText = "4";

    page.in.memory.deviceIndex = 2; // "Tastiera"
    page.in.pageText = "3";
    ASSERT_EQ(runDebugRead(page), 0);
    EXPECT_EQ(panel.frames().back().bank, 0x42);
    EXPECT_EQ(panel.frames().back().page, 3);

    // The EEPROM box wins over the device list, whose index is still 2: the read goes to bank 255
    // and no longer to 0x42. The no-programming box changes the write alone, which goes to bank
    // 253.
    page.in.memory.eeprom = true;
    page.in.memory.noProgramming = true;
    page.in.addressText = "0x012345";
    ASSERT_EQ(runDebugRead(page), 0);
    EXPECT_EQ(panel.frames().back().bank, 255);
    // Set after the read, which replaces the dump. The write sends two bytes although the count
    // field still says 4, because its length comes from the dump.
    page.dump = "01 02";
    ASSERT_EQ(runDebugWrite(page), 0);
    EXPECT_EQ(panel.frames().back().bank, 253);
    EXPECT_EQ(panel.frames().back().data, (sim::Bytes{0x01, 0x02}));
}

TEST_F(DebugPageSerial, FrameSizeAndPositionScrambleBoxes) {
    sim::Installation& panel = startPanel(panelScenario());
    panel.setMemory(255, 0, 0x1000, counting(200));
    page.in.memory.eeprom = true;
    page.in.addressText = "0x1000";
    page.in.countText = "200";
    page.in.frames128 = true;
    page.in.positionScramble = true;
    ASSERT_EQ(runDebugRead(page), 0);
    // 200 bytes in frames of at most 128 make one full frame and a rest of 72.
    EXPECT_EQ(frameLengths(panel), (std::vector<std::uint16_t>{128, 72}));
    EXPECT_TRUE(panel.frames().back().positionScrambled);
    EXPECT_FALSE(link.use128ByteFrames()); // the close clears it
    EXPECT_EQ(page.pageSink.gaugeRanges(), std::vector<int>{1});
}

TEST_F(DebugPageSerial, AHexadecimalDumpWrittenBackSendsExactlyTheBytesRead) {
    sim::Installation& panel = startPanel(panelScenario());
    const sim::Bytes original = counting(100, 0x80);
    panel.setMemory(255, 0, 0x020000, original);
    page.in.memory.eeprom = true;
    page.in.addressText = "0x020000";
    page.in.countText = "100";
    // Seven bytes per line leave a last line of two (14 * 7 + 2 = 100), so the write has to read
    // across line breaks that fall at no round offset.
    page.in.alignmentText = "7";
    ASSERT_EQ(runDebugRead(page), 0);

    // Writing to another address makes the comparison below prove the transfer; at the old address
    // the original bytes would already be there.
    page.in.addressText = "0x030000";
    ASSERT_EQ(runDebugWrite(page), 0);
    EXPECT_EQ(panel.memory(255, 0, 0x030000, 100), original);
    EXPECT_FALSE(page.countShown); // only the text view sets "Numero"
}

TEST_F(DebugPageSerial, TextViewWritesTheTextAndShowsItsLength) {
    sim::Installation& panel = startPanel(panelScenario());
    page.in.textView = true;
    page.in.memory.eeprom = true;
    // Without a prefix the address is decimal: 4096 is the same place as 0x1000.
    page.in.addressText = "4096";
    page.dump = "Ciao\nVesta";
    ASSERT_EQ(runDebugWrite(page), 0);
    // The newline counts as a character and is sent like the others: 4 + 1 + 5 = 10.
    EXPECT_EQ(page.countShown, 10u);
    EXPECT_EQ(panel.memory(255, 0, 4096, 10),
              (sim::Bytes{'C', 'i', 'a', 'o', '\n', 'V', 'e', 's', 't', 'a'}));
}

TEST_F(DebugPageSerial, WriteRefusals) {
    sim::Installation& panel = startPanel(panelScenario());
    struct Case {
        const char* name;
        std::string dump;
        const char* address;
        std::string message;
    };
    // Single digits do not form a byte, so the first dump counts as empty. The long dump consists
    // of valid hexadecimal digits, which leaves its length, one character over the limit, as the
    // reason for the refusal.
    const Case cases[] = {
        {"no pairs of digits", "1 2 x \n\n", "0x8800", "No data"},
        {"empty dump", "", "0x8800", "No data"},
        {"address", "01 02", "not an address", "Address value not valid"},
        {"too much text", std::string(1'000'001, 'a'), "0x8800",
         "Troppi dati da scrivere: al massimo 1000000 caratteri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDebugPage fresh;
        fresh.pageSink.answer(Answer::Ok);
        fresh.dump = c.dump;
        fresh.in.addressText = c.address;
        EXPECT_NE(runDebugWrite(fresh), 0);
        EXPECT_EQ(fresh.messages(), std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(panel.frames().empty());
}

TEST_F(DebugPageSerial, AFailedWriteSaysSo) {
    mapMissingDevice(3);
    page.in.portText = "3";
    // The dump is valid, so the command gets past its input checks and fails at the port.
    page.dump = "aa bb";
    expectBoxes(1);
    EXPECT_NE(runDebugWrite(page), 0);
    EXPECT_EQ(page.messages(), std::vector<std::string>{"Writing error"});
    EXPECT_FALSE(link.isOpen());
}
