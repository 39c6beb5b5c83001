// Saving the panel's codes and keys into the voice board and restoring them,
// between models, against the simulated panel over a real pty.
#include "programming_fixture.h"

#include "link/support_trace.h"
#include "panel/codes_and_keys.h"
#include "panel/panel_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bank 254 address at which the test panels place the voice board's save area. The JSON in
// panelWith repeats it as the literal "0x10000" key for a saved record, so the two have to change
// together.
constexpr std::uint32_t areaStart = 0x10000;

// Writes each byte as two lower-case digits and a space, the last one included: {0x0a, 0xff} gives
// "0a ff ". No bytes give an empty string.
std::string hexOf(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

// The values rise by 3 and wrap at 256, so first = 1 gives 01 04 07 0a 0d 10. The sequence repeats
// only after 256 bytes, so a block copied from a wrong offset nearby does not match. A shorter
// fill is always the beginning of a longer one with the same first byte, which lets a test compare
// just the part that was copied.
Bytes filled(std::size_t length, std::uint8_t first) {
    Bytes bytes(length);
    for (std::size_t k = 0; k < length; ++k)
        bytes[k] = static_cast<std::uint8_t>(first + k * 3);
    return bytes;
}

// Lowest byte first, with zeros after the fourth byte: 0x10000 in 10 bytes is 00 00 01 00 and six
// zeros. The k < 4 bound also keeps the shift below 32, beyond which shifting a 32-bit value is
// undefined.
Bytes littleEndian(std::uint32_t value, std::size_t length = 4) {
    Bytes bytes(length, 0);
    for (std::size_t k = 0; k < 4 && k < length; ++k)
        bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
    return bytes;
}

// Codes, keys and key bits of a model at 5.1: (address, count) as its tables give them.
struct Tables {
    // Addresses in bank 255. A code record takes 6 bytes and a key record 4; each of the two key
    // bit blocks takes count / 8 + 1 bytes.
    std::uint32_t codes, keys, keyBits1, keyBits2;
    std::uint32_t codeCount, keyCount;
};
// The key records end exactly where the first key bits begin: 0x3C0D + 50 * 4 = 0x3CD5 here, and
// 0xB3B7 + 150 * 4 = 0xB60F for the 704. A key write that is one record too long would therefore
// damage the bits.
const Tables tables702{0x3058, 0x3C0D, 0x3CD5, 0x5DAA, 30, 50};
const Tables tables704{0x8BC4, 0xB3B7, 0xB60F, 0xDCC7, 100, 150};

// A 5.1 panel with a voice board whose save area runs from areaStart for
// `areaLength` bytes, holding `saved` at its start.
sim::Scenario panelWith(const std::string& model, const Tables& t, std::uint32_t areaLength,
                        const Bytes& saved = {}, bool voiceBoard = true) {
    // 50 keys give 7 bytes and 150 keys give 19.
    const std::uint32_t bits = t.keyCount / 8 + 1;
    // The four layout blocks start at 1, 2, 3 and 4, so a block that lands in another's place is
    // noticed. In bank 254 the ten bytes at 0x956 hold the start of the save area and the ten at
    // 0x960 its end, the first address past it: 1300 bytes give 0x10000 and 0x10514.
    std::string json = R"({"model": ")" + model + R"(", "release": "5.1", "status": {"voiceBoard": )" +
                       (voiceBoard ? "true" : "false") + R"(},
        "layout": {"codeRecords": ")" +
                       hexOf(filled(t.codeCount * 6, 1)) + R"(",
                   "keyRecords": ")" +
                       hexOf(filled(t.keyCount * 4, 2)) + R"(",
                   "keyBits1": ")" +
                       hexOf(filled(bits, 3)) + R"(",
                   "keyBits2": ")" +
                       hexOf(filled(bits, 4)) + R"("},
        "memory": {"254": {"0x956": ")" +
                       hexOf(littleEndian(areaStart, 10)) + R"(",
                           "0x960": ")" +
                       hexOf(littleEndian(areaStart + areaLength, 10)) + "\"";
    // The record goes in as one more entry of bank 254, so it has to be added before the braces
    // are closed. With nothing saved the entry is left out altogether and the area stays erased.
    if (!saved.empty())
        json += R"(, "0x10000": ")" + hexOf(saved) + "\"";
    // Closes bank 254, the memory object and the whole document.
    json += "}}}";
    return sim::Scenario::fromJson(json);
}

// A save record as the voice board keeps it.
Bytes savedRecord(const std::string& model, std::uint32_t codes, std::uint32_t keys) {
    // The key records come last, at offset 700, so they decide the length: 900 bytes for 50 keys,
    // 1300 for 150. The codes start at 100, and 100 of them at 6 bytes fill the space up to 700
    // exactly.
    Bytes record(700 + keys * 4, 0x00);
    std::copy(model.begin(), model.end(), record.begin());
    const Bytes c = littleEndian(codes);
    const Bytes k = littleEndian(keys);
    std::copy(c.begin(), c.end(), record.begin() + 10);
    std::copy(k.begin(), k.end(), record.begin() + 14);
    // The fills start at 0x50 to 0x80, away from the 1 to 4 of the panel's own data, so after a
    // restore each byte range shows whether it came from the record or was already in the panel.
    const Bytes bits1 = filled(keys / 8 + 1, 0x50);
    const Bytes bits2 = filled(keys / 8 + 1, 0x60);
    std::copy(bits1.begin(), bits1.end(), record.begin() + 20);
    std::copy(bits2.begin(), bits2.end(), record.begin() + 50);
    const Bytes codeRecords = filled(codes * 6, 0x70);
    const Bytes keyRecords = filled(keys * 4, 0x80);
    std::copy(codeRecords.begin(), codeRecords.end(), record.begin() + 100);
    std::copy(keyRecords.begin(), keyRecords.end(), record.begin() + 700);
    return record;
}

} // namespace

class CodesAndKeys : public ProgrammingAgainstSimulator {
  protected:
    // Keeps the writes in the order the panel received them, which the restore test relies on when
    // it compares frame lengths. Bank 254 is the voice board, 255 holds the panel's codes and
    // keys, and bank 0 takes the commands.
    std::vector<sim::MemoryWrite> writesIn(const sim::Installation& panel, int bank) {
        std::vector<sim::MemoryWrite> writes;
        for (const sim::MemoryWrite& w : panel.writes())
            if (w.bank == bank)
                writes.push_back(w);
        return writes;
    }
    // Only the texts, in the order asked, for comparison with a list of messages.
    std::vector<std::string> questions() const {
        std::vector<std::string> texts;
        for (const auto& q : sink.questions())
            texts.push_back(q.text);
        return texts;
    }
};

TEST_F(CodesAndKeys, SaveWritesTheRecordIntoTheVoiceBoard) {
    sim::Installation& panel = startPanel(panelWith("702", tables702, 1300));
    EXPECT_EQ(SaveCodesAndKeys(sink, context), 0);

    const std::uint32_t s = areaStart;
    EXPECT_EQ(panel.memory(254, 0, s, 5), Bytes({'0', '0', '7', '0', '2'}));
    EXPECT_EQ(panel.memory(254, 0, s + 5, 5), Bytes(5, 0xFF)); // not written
    // The counts take four bytes each, lowest first, at offsets 10 and 14.
    EXPECT_EQ(panel.memory(254, 0, s + 10, 4), littleEndian(30));
    EXPECT_EQ(panel.memory(254, 0, s + 14, 4), littleEndian(50));
    EXPECT_EQ(panel.memory(254, 0, s + 20, 7), filled(7, 3));
    EXPECT_EQ(panel.memory(254, 0, s + 50, 7), filled(7, 4));
    // 30 codes of 6 bytes, then 50 keys of 4 bytes at their fixed offset 700, whatever space the
    // codes leave unused.
    EXPECT_EQ(panel.memory(254, 0, s + 100, 180), filled(180, 1));
    EXPECT_EQ(panel.memory(254, 0, s + 700, 200), filled(200, 2));
    // Saving only reads bank 255: the panel's own codes and keys must not be written. The one
    // other write allowed is the single command in bank 0.
    EXPECT_TRUE(writesIn(panel, 255).empty());
    const std::vector<sim::MemoryWrite> commands = writesIn(panel, 0);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].address, 0x4005u);
    EXPECT_EQ(sink.logText(), message(1) + message(178));
    EXPECT_TRUE(sink.questions().empty());
    EXPECT_EQ(sink.endCount(), 1);
    EXPECT_FALSE(link.isOpen());
}

TEST_F(CodesAndKeys, TheSupportTraceShowsTheirFramesButNotTheCodesAndKeys) {
    sim::Installation& panel = startPanel(panelWith("702", tables702, 1300));
    // The process number keeps test processes that run at the same time from sharing one file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vesta_codes_trace_" + std::to_string(getpid()) + ".txt");
    ASSERT_TRUE(supportTrace().open(path.string()));
    EXPECT_EQ(SaveCodesAndKeys(sink, context), 0);
    // Closed before it is read back, so that the file holds the complete trace.
    supportTrace().close();
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    std::filesystem::remove(path);

    // Proves that the codes really travelled while the trace was open; without it the searches for
    // absent bytes below would also pass on a save that did nothing.
    EXPECT_EQ(panel.memory(254, 0, areaStart + 100, 180), filled(180, 1));
    // The first code record and key record as the trace would write them.
    EXPECT_EQ(text.str().find(" 01 04 07 0a 0d 10"), std::string::npos);
    // The key fill starts at 2, so its first record is 02 05 08 0b.
    EXPECT_EQ(text.str().find(" 02 05 08 0b"), std::string::npos);
    // The code records read from the panel and written into the voice board: frames, no data.
    for (const std::string frame : {"in  serial read          cmd 0x00 bank 255 page 0x00 addr 0x003058 len ",
                                    "out serial write         cmd 0x01 bank 254 page 0x01 addr 0x010064 len "}) {
        // The second frame's address 0x010064 is areaStart + 100, the place of the code records in
        // the save area.
        const std::size_t at = text.str().find(frame);
        ASSERT_NE(at, std::string::npos) << frame << "\n" << text.str();
        // Cuts out the one line the frame is on, since the length that follows "len " is not part
        // of the searched text.
        const std::string line = text.str().substr(at, text.str().find('\n', at) - at);
        EXPECT_TRUE(line.ends_with(" data <masked: user codes and keys>")) << line;
    }
}

TEST_F(CodesAndKeys, AnAreaOf1299BytesRefusesBothAnd1300AreEnoughForA704) {
    // One answer for each of the two refusal boxes, shown by the save and then by the restore.
    sink.answer(Answer::Ok).answer(Answer::Ok);
    // Both operations have the same signature, so one loop runs them. The area already holds a
    // complete 704 record, so the restore is refused for the size and not for want of a record.
    for (auto* operation : {SaveCodesAndKeys, RestoreCodesAndKeys}) {
        sim::Installation& small =
            startPanel(panelWith("704", tables704, 1299, savedRecord("00704", 100, 150)));
        EXPECT_EQ(operation(sink, context), 1);
        EXPECT_TRUE(writesIn(small, 254).empty());
        EXPECT_TRUE(writesIn(small, 255).empty());
    }
    EXPECT_EQ(questions(), (std::vector<std::string>{message(176), message(179)}));

    // A 704 needs 700 + 150 * 4 = 1300 bytes, so this area fits to the byte.
    sim::Installation& enough = startPanel(panelWith("704", tables704, 1300));
    EXPECT_EQ(SaveCodesAndKeys(sink, context), 0);
    EXPECT_EQ(enough.memory(254, 0, areaStart + 700, 600), filled(600, 2));
    // The first byte past the area is still erased: the save stops at its end.
    EXPECT_EQ(enough.memory(254, 0, areaStart + 1300, 1), Bytes{0xFF});
}

TEST_F(CodesAndKeys, SavingOverASavedRecordAsksFirst) {
    struct Row {
        Bytes saved;
        bool asks;
    };
    const Row rows[] = {
        {Bytes{'0', '0', '7', '0', '1'}, true},
        {Bytes{'0', '0', '7', '0', '4'}, true},
        {Bytes{}, false},                        // an erased area
        {Bytes{'0', '0', '7', '0', '5'}, false}, // not a model the panels have
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.saved.begin(), row.saved.end()));
        // A new sink for each row, given to the link as well, so that the questions and ends
        // counted belong to that row alone.
        ScriptedSink answers;
        // Used only by the rows that ask. The No must then leave the old record alone.
        answers.answer(Answer::No);
        link.setProgressSink(&answers);
        sim::Installation& panel = startPanel(panelWith("702", tables702, 2000, row.saved));
        SaveCodesAndKeys(answers, context);
        EXPECT_EQ(answers.questions().size(), row.asks ? 1u : 0u);
        if (row.asks) {
            EXPECT_EQ(answers.questions()[0].text, message(177));
            EXPECT_EQ(answers.questions()[0].caption, message(73));
            EXPECT_EQ(answers.questions()[0].buttons, AskButtons::YesNo);
        }
        // Covers both directions: a row that asked has no writes in bank 254, and a row that did
        // not ask must have some.
        EXPECT_EQ(writesIn(panel, 254).empty(), row.asks);
        EXPECT_EQ(answers.endCount(), 1);
    }
}

TEST_F(CodesAndKeys, RestoreA702RecordIntoA704KeepsTheStoredCounts) {
    // The record has fewer codes and keys than the panel holds, so its counts set the limits.
    sim::Installation& panel = startPanel(panelWith("704", tables704, 1300, savedRecord("00702", 30, 50)));
    sink.answer(Answer::Yes);
    EXPECT_EQ(RestoreCodesAndKeys(sink, context), 0);
    EXPECT_EQ(questions(), std::vector<std::string>{message(181)});

    EXPECT_EQ(panel.memory(255, 0, tables704.codes, 180), filled(180, 0x70));
    const Bytes ownCodes = filled(600, 1); // the 704's codes 31..100 stay
    // The comparison starts at byte 180, which is 30 codes of 6 bytes, and runs to the end of the
    // 704's 600 bytes.
    EXPECT_EQ(panel.memory(255, 0, tables704.codes + 180, 420),
              Bytes(ownCodes.begin() + 180, ownCodes.end()));
    EXPECT_EQ(panel.memory(255, 0, tables704.keys, 200), filled(200, 0x80));
    // 7 bytes follow from the stored 50 keys; the 704's own 150 would make 19.
    EXPECT_EQ(panel.memory(255, 0, tables704.keyBits1, 7), filled(7, 0x50));
    EXPECT_EQ(panel.memory(255, 0, tables704.keyBits2, 7), filled(7, 0x60));
    std::vector<std::uint32_t> lengths;
    for (const sim::MemoryWrite& w : writesIn(panel, 255))
        lengths.push_back(static_cast<std::uint32_t>(w.data.size()));
    // Data goes out in frames of at most 100 bytes: 180 bytes of codes as 100 and 80, 200 bytes of
    // keys as 100 and 100, then the two bit blocks. The order of the blocks is checked too.
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{100, 80, 100, 100, 7, 7}));
    // The shared layout takes over the record's counts in place of the 704's 100 and 150.
    EXPECT_EQ(currentPanelLayout().counts.codes, 30u);
    EXPECT_EQ(currentPanelLayout().counts.keys, 50u);
    EXPECT_EQ(sink.logText(), message(3) + "Operazione effettuata\n");
}

TEST_F(CodesAndKeys, RestoreA704RecordIntoA702WritesOnlyWhatThe702Holds) {
    // The opposite case: here the panel's 30 codes and 50 keys are the limit, not the record's 100
    // and 150.
    sim::Installation& panel = startPanel(panelWith("702", tables702, 1300, savedRecord("00704", 100, 150)));
    sink.answer(Answer::Yes);
    EXPECT_EQ(RestoreCodesAndKeys(sink, context), 0);
    EXPECT_EQ(questions(), std::vector<std::string>{message(181)});
    EXPECT_EQ(panel.memory(255, 0, tables702.codes, 180), filled(180, 0x70));
    EXPECT_EQ(panel.memory(255, 0, tables702.keys, 200), filled(200, 0x80));
    // The sum over all writes to bank 255 catches bytes written beyond the ranges compared above,
    // which would spill into whatever lies behind each table.
    std::uint32_t written = 0;
    for (const sim::MemoryWrite& w : writesIn(panel, 255))
        written += static_cast<std::uint32_t>(w.data.size());
    EXPECT_EQ(written, 180u + 200u + 7u + 7u);
}

TEST_F(CodesAndKeys, RestoreRefusals) {
    struct Row {
        Bytes saved;
        bool voiceBoard;
        Answer answer;
        std::vector<int> boxes;
    };
    // Each row stops at a different check, and the box it shows tells which one.
    const Row rows[] = {
        {Bytes(5, 0xFF), true, Answer::Ok, {180}},                // nothing saved
        {savedRecord("00701", 30, 50), true, Answer::No, {181}},  // another model, No
        {savedRecord("00702", 30, 50), false, Answer::Ok, {120}}, // no voice board
    };
    for (const Row& row : rows) {
        ScriptedSink answers;
        answers.answer(row.answer);
        link.setProgressSink(&answers);
        sim::Installation& panel = startPanel(panelWith("702", tables702, 1300, row.saved, row.voiceBoard));
        EXPECT_EQ(RestoreCodesAndKeys(answers, context), 1);
        std::vector<std::string> texts;
        for (const auto& q : answers.questions())
            texts.push_back(q.text);
        std::vector<std::string> expected;
        for (int box : row.boxes)
            expected.push_back(message(box));
        EXPECT_EQ(texts, expected);
        // A refused restore leaves the panel as it was: no data in bank 255 and no command in bank
        // 0.
        EXPECT_TRUE(writesIn(panel, 255).empty());
        EXPECT_TRUE(writesIn(panel, 0).empty());
        EXPECT_EQ(answers.endCount(), 1);
    }
}

TEST_F(CodesAndKeys, RestoreOfTheSameModelAsksNothing) {
    sim::Installation& panel = startPanel(panelWith("702", tables702, 1300, savedRecord("00702", 30, 50)));
    // No answer is queued, because a record whose model matches the panel is restored without a
    // question.
    EXPECT_EQ(RestoreCodesAndKeys(sink, context), 0);
    EXPECT_TRUE(sink.questions().empty());
    EXPECT_EQ(panel.memory(255, 0, tables702.codes, 180), filled(180, 0x70));
}
