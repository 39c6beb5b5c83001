// The voice button's update against the simulated voice board: every
// release branch, corrupted entries, stops, failed transfers and the LAN.
#include "voice_harness.h"

#include "images/catalogue.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using namespace voice_test;
namespace expected = voice_expected;

const std::string completed = "Update completed successfully!\n";

// Used for box texts that take no arguments. Those with numbers filled in are built with
// MessageCatalogue::format, so that test and program draw on the same catalogue.
std::string text(int n) {
    return MessageCatalogue::text(MessageCatalogue::English, n);
}

// Gives a directory entry as raw hex, two digits per byte, in the form a scenario's "entries"
// takes. This lets a test plant an entry whose range or type makes no sense. The buffer needs room
// for two digits and the closing zero.
std::string entryHex(std::uint32_t start, std::uint32_t end, std::uint16_t type) {
    const auto bytes = expected::entryBytes({start, end, type, {}});
    std::string hex;
    char pair[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

// The recordings start at 5000 because the directory fills the bytes below: 500 entries of 10
// bytes each.
Board release400Board() {
    return {"4.00", laidOut({1, 2, 484}, 5000, 3000)};
}

// The second batch starts at 100000, far behind the first, whose eleven recordings of 4000 bytes
// take about 44000 bytes from 5000 on, so the two cannot overlap.
Board release300Board() {
    Board board{"3.00", laidOut({426, 427, 440, 444, 445, 460, 466, 470, 476, 482, 483}, 5000, 4000)};
    for (const BoardMessage& m : laidOut({430, 455, 475}, 100000, 2400, 1))
        board.messages.push_back(m);
    return board;
}

Board release200Board() {
    return {"2.00", laidOut({426, 430, 431, 432, 442, 443, 450, 451, 460, 461, 463, 464, 477}, 5000, 3500)};
}

// Messages of every run of the old layout, some cut, some too short, and
// 26, 29, 30 missing so that 77 takes the reference recording.
Board oldLayoutBoard() {
    // Each row is number, type, start and length. Message 100, for example, runs from 77100 for
    // 30000 bytes to 107100, just before 121 at 107200. Messages 2 and 312, with 8 and 11 bytes,
    // are the too short ones. Starts and lengths must be kept in step when a row changes, or
    // recordings would overlap.
    const BoardMessage messages[] = {
        {1, 2, 5000, 3000},     {2, 1, 8100, 8},        {3, 2, 8200, 50000},     {27, 2, 60000, 2000},
        {28, 1, 62100, 2000},   {31, 2, 64200, 4000},   {40, 1, 68300, 2500},    {77, 2, 71000, 6000},
        {100, 2, 77100, 30000}, {121, 2, 107200, 1200}, {171, 2, 108500, 800},   {181, 1, 109400, 900},
        {214, 2, 110400, 700},  {261, 2, 111200, 9000}, {262, 2, 120300, 12000}, {300, 1, 132400, 4000},
        {312, 2, 136500, 11},
    };
    return {"1.10", std::vector<BoardMessage>(std::begin(messages), std::end(messages))};
}

// One release with the answers its run needs. The outcome is a function of the board's own
// directory, so the expected memory is worked out from the scenario and not from anything the
// update reports.
struct BranchCase {
    const char* name;
    Board board;
    std::vector<Answer> answers;
    std::function<expected::Outcome(const expected::Directory&)> outcome;
};

// Runs each release to its end and compares the whole board memory, the notices, the closing log
// line and the order of directory writes. The older layout needs one more Yes than the others,
// because box 119 comes up after box 172.
TEST(VoiceUpdate, EachReleaseEndsAsThe500LayoutWithTheBoardsOwnRecordings) {
    const BranchCase cases[] = {
        {"4.00: only 484 and the marker",
         release400Board(),
         {Answer::Yes, Answer::Ok},
         [](const expected::Directory&) { return expected::fromRelease400(); }},
        {"3.00", release300Board(), {Answer::Yes, Answer::Ok}, expected::fromRelease300},
        {"2.00", release200Board(), {Answer::Yes, Answer::Ok}, expected::fromRelease200},
        {"older layout", oldLayoutBoard(), {Answer::Yes, Answer::Yes, Answer::Ok}, expected::fromOldLayout},
    };
    for (const BranchCase& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceRun run(scenarioJson(c.board), c.answers);
        const expected::Outcome outcome = c.outcome(directoryOf(c.board));
        const Bytes wanted = expected::boardAfter(run.before(), outcome.written);
        EXPECT_TRUE(run.after() == wanted) << firstDifference(wanted, run.after());
        EXPECT_EQ(run.notices(), outcome.notices);
        // Across these tests this command goes out once when a run completes or is stopped, and
        // not at all when the user declines or gives up on a failed transfer.
        EXPECT_EQ(run.commandsAt(0x4005), 1);
        const std::string& log = run.sink().logText();
        // Compares only the tail of the log. The std::min keeps the start position from wrapping
        // below zero: a log shorter than the expected line is compared whole and fails normally
        // instead of making substr throw.
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), completed.size())), completed);
        EXPECT_EQ(run.boxTexts().back(), text(90));
        // An answer left over means a question was not asked. The opposite case, a question
        // without an answer, already fails inside ScriptedSink::ask.
        EXPECT_EQ(run.sink().unansweredCount(), 0u);
        // Only flagged messages with a type go out, each entry once, in number order.
        std::vector<int> entriesWritten;
        // Entry m lies at (m - 1) * 10, so a write at 4830 gives 4830 / 10 + 1 = 484. Writes from
        // 5000 on are recordings or the marker and are passed over. An entry written twice, or in
        // two pieces, would appear twice here and break the comparison below.
        for (const sim::MemoryWrite& write : run.boardWrites())
            if (write.address < 5000)
                entriesWritten.push_back(static_cast<int>(write.address / 10 + 1));
        std::vector<int> flagged;
        for (const auto& [m, message] : outcome.written)
            flagged.push_back(m);
        EXPECT_EQ(entriesWritten, flagged);
    }
}

TEST(VoiceUpdate, OldLayoutLogsWhatTheConversionCutOrCouldNotPlace) {
    VoiceRun run(scenarioJson(oldLayoutBoard()), {Answer::Yes, Answer::Yes, Answer::Ok});
    // 100 -> 244 is 30000 bytes for a slot of 24999: 20 tenths lost.
    const std::vector<std::string> notices = run.notices();
    // The notice counts messages from zero, so the move from 100 to 244 appears as 99 and 243. The
    // last argument is the loss in tenths, for the 30000 - 24999 = 5001 bytes that do not fit.
    EXPECT_NE(std::find(notices.begin(), notices.end(), MessageCatalogue::format(43, 99, 243, 20)),
              notices.end());
    EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{text(172), text(119), text(90)}));
}

TEST(VoiceUpdate, A500BoardIsFormattedOnlyWhenTheUserSaysSo) {
    // The board has recordings of its own, so that a format that left the old directory in place
    // would show up in the comparison.
    Board board{"5.00", laidOut({1, 300}, 5000, 2000)};
    {
        SCOPED_TRACE("No");
        VoiceRun run(scenarioJson(board), {Answer::No});
        EXPECT_TRUE(run.boardWrites().empty());
        EXPECT_EQ(run.commandsAt(0x4005), 0);
        EXPECT_EQ(run.boxTexts(), std::vector<std::string>{text(118)});
    }
    {
        SCOPED_TRACE("Yes");
        VoiceRun run(scenarioJson(board), {Answer::Yes, Answer::Ok});
        // Starting from the memory before the run also checks that bytes outside the reference
        // recordings and the marker keep their old values.
        Bytes wanted = run.before();
        // The directory is taken over whole, all 5000 bytes, while recordings are expected only up
        // to message 485. Entries above that are present without their sound being copied.
        std::copy(VoiceReferenceSet.begin(), VoiceReferenceSet.begin() + 5000, wanted.begin());
        for (const auto& [m, message] : expected::referenceDirectory())
            if (m <= 485)
                std::copy(message.data.begin(), message.data.end(), wanted.begin() + message.start);
        const char marker[] = "5.00";
        // Copies four characters and leaves out the closing zero, which would otherwise overwrite
        // the byte behind the marker.
        std::copy(marker, marker + 4, wanted.begin() + expected::markerAddress);
        EXPECT_TRUE(run.after() == wanted) << firstDifference(wanted, run.after());
        EXPECT_EQ(run.commandsAt(0x4005), 1);
        EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{text(118), text(90)}));
        // Message 485 is the last one whose recording is expected, so its log line shows that
        // writing got to the end.
        EXPECT_NE(run.sink().logText().find(MessageCatalogue::format(45, 485)), std::string::npos);
    }
}

TEST(VoiceUpdate, AnOlderBoardIsFormattedInsteadWhenTheUserPrefers) {
    // No to box 172 does not end the run but brings up box 173. Only the second No ends it, with
    // the board unwritten.
    VoiceRun run(scenarioJson(release400Board()), {Answer::No, Answer::No});
    EXPECT_TRUE(run.boardWrites().empty());
    EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{text(172), text(173)}));
}

TEST(VoiceUpdate, CorruptedEntriesAreReportedAndLeftOut) {
    Board board = release300Board();
    // Each entry is wrong in its own way: 428 has type 3 where the other boards use 1 and 2, 429
    // ends before it starts, 433 reaches up to 0x420000, and 434 starts at 1000, inside the
    // directory. None of the four numbers is among the board's own messages, so no real recording
    // is displaced.
    board.more = R"("entries": {"428": ")" + entryHex(200000, 201000, 3) + R"(", "429": ")" +
                 entryHex(210000, 209000, 2) + R"(", "433": ")" + entryHex(0x41F000, 0x420000, 2) +
                 R"(", "434": ")" + entryHex(1000, 2000, 2) + R"("})";
    VoiceRun run(scenarioJson(board), {Answer::Yes, Answer::Ok});
    // The whole list is compared, so a sound entry reported as corrupted would fail too. Unlike
    // notice 43, this one gives the number as the directory counts it, from 1.
    EXPECT_EQ(run.notices(), (std::vector<std::string>{
                                 MessageCatalogue::format(42, 428), MessageCatalogue::format(42, 429),
                                 MessageCatalogue::format(42, 433), MessageCatalogue::format(42, 434)}));
    const Bytes wanted =
        expected::boardAfter(run.before(), expected::fromRelease300(directoryOf(board)).written);
    EXPECT_TRUE(run.after() == wanted) << firstDifference(wanted, run.after());
}

TEST(VoiceUpdate, StopWhileReadingWritesNothingAndTellsThePanel) {
    // The third argument is the log text at which the run is stopped, here the line for reading
    // message 28. The board must still be untouched then, so the update may not write anything
    // while it is reading.
    VoiceRun run(scenarioJson(oldLayoutBoard()), {Answer::Yes, Answer::Yes},
                 MessageCatalogue::format(41, 28));
    EXPECT_TRUE(run.boardWrites().empty());
    EXPECT_TRUE(run.after() == run.before());
    EXPECT_EQ(run.commandsAt(0x4005), 1);
    EXPECT_EQ(run.sink().logText().find(completed), std::string::npos);
    EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{text(172), text(119)}));
}

TEST(VoiceUpdate, StopWhileWritingKeepsWhatWasWrittenWithoutTheMarker) {
    const Board board = release300Board();
    // Stops at the log line for writing message 440. Only one answer is scripted, since neither a
    // further question nor the closing box may follow a stop.
    VoiceRun run(scenarioJson(board), {Answer::Yes}, MessageCatalogue::format(45, 440));
    expected::Directory writtenBefore;
    // Message 440 itself is left out: its line is logged before its data goes out, so the stop
    // comes ahead of its first byte.
    for (const auto& [m, message] : expected::fromRelease300(directoryOf(board)).written)
        if (m < 440)
            writtenBefore[m] = message;
    // Without a message below 440 the comparison would pass on a board that was never written.
    ASSERT_FALSE(writtenBefore.empty());
    Bytes wanted = expected::boardAfter(run.before(), writtenBefore);
    // boardAfter puts the new marker in as well. Everything from the marker's address on is set
    // back to the old bytes, because a stopped run must not leave the board marked as updated.
    std::copy(run.before().begin() + expected::markerAddress, run.before().end(),
              wanted.begin() + expected::markerAddress);
    EXPECT_TRUE(run.after() == wanted) << firstDifference(wanted, run.after());
    EXPECT_EQ(run.commandsAt(0x4005), 1);
    EXPECT_EQ(run.sink().logText().find(completed), std::string::npos);
    EXPECT_EQ(run.boxTexts(), std::vector<std::string>{text(172)});
}

TEST(VoiceUpdate, AFailedTransferIsRepeatedWhileTheUserSaysYes) {
    const std::string retry = MessageCatalogue::format(122, 484);
    {
        SCOPED_TRACE("Yes, then it goes through");
        Board board = release400Board();
        // Ten bad checksums outlast the first round of tries but not the second, so exactly one
        // retry question appears. The twenty in the next block outlast the second round as well
        // and bring the question up twice.
        board.more =
            R"("faults": [{"transfer": "writeData", "message": 484, "kind": "badChecksum", "count": 10}])";
        VoiceRun run(scenarioJson(board), {Answer::Yes, Answer::Yes, Answer::Ok});
        EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{text(172), retry, text(90)}));
        // Index 1 is the retry question; index 0 is the opening one.
        EXPECT_EQ(run.sink().questions().at(1).caption, text(73));
        const Bytes wanted = expected::boardAfter(run.before(), expected::fromRelease400().written);
        EXPECT_TRUE(run.after() == wanted) << firstDifference(wanted, run.after());
    }
    {
        SCOPED_TRACE("Yes, then No");
        Board board = release400Board();
        board.more =
            R"("faults": [{"transfer": "writeData", "message": 484, "kind": "badChecksum", "count": 20}])";
        VoiceRun run(scenarioJson(board), {Answer::Yes, Answer::Yes, Answer::No});
        EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{text(172), retry, retry}));
        // Only the marker's area is compared, since a failed transfer may have left part of
        // message 484 on the board.
        EXPECT_TRUE(std::equal(run.before().begin() + expected::markerAddress, run.before().end(),
                               run.after().begin() + expected::markerAddress))
            << "the marker is not written";
        // Giving up after a failed transfer differs from a stop here: a stopped run still sends
        // this command once.
        EXPECT_EQ(run.commandsAt(0x4005), 0);
        EXPECT_EQ(run.sink().logText().find(completed), std::string::npos);
    }
    {
        SCOPED_TRACE("a read, a hang-up absorbed by the link");
        Board board = release300Board();
        // The two faults differ in weight. The bad checksums on 445 use up a round of tries and
        // lead to a question, while the single hang-up on 460 is recovered without one, so only
        // 445 shows among the boxes.
        board.more =
            R"("faults": [{"transfer": "readData", "message": 445, "kind": "badChecksum", "count": 10},
                                    {"transfer": "readEntry", "message": 460, "kind": "hangUp", "count": 1}])";
        VoiceRun run(scenarioJson(board), {Answer::Yes, Answer::Yes, Answer::Ok});
        EXPECT_EQ(run.boxTexts(),
                  (std::vector<std::string>{text(172), MessageCatalogue::format(122, 445), text(90)}));
        const Bytes wanted =
            expected::boardAfter(run.before(), expected::fromRelease300(directoryOf(board)).written);
        EXPECT_TRUE(run.after() == wanted) << firstDifference(wanted, run.after());
    }
}

TEST(VoiceUpdate, APanelThatMayNotBeTouchedOrHasNoBoardEndsBeforeAnyMessage) {
    // Each case pairs a panel status with an addition to the board's scenario and the one box that
    // must appear.
    const struct {
        const char* status;
        const char* more;
        int box;
    } cases[] = {
        {R"({"voiceBoard": true, "programming": true})", "", 34},
        {R"({"voiceBoard": true, "armed": true})", "", 33},
        {R"({"voiceBoard": false})", R"("present": false)", 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        Board board = release400Board();
        board.more = c.more;
        // Only the box itself has an answer, so a run that went on to the update's opening
        // question would fail in the sink.
        VoiceRun run(scenarioJson(board, c.status), {Answer::Ok});
        EXPECT_EQ(run.boxTexts(), std::vector<std::string>{text(c.box)});
        EXPECT_TRUE(run.boardWrites().empty());
        // The early exits must still close the procedure, and do so just once.
        EXPECT_EQ(run.sink().endCount(), 1);
    }
}

TEST(VoiceUpdate, AMarkerThatIsNoTextTakesTheOldLayoutPathAndShowsInHex) {
    Board board = release400Board();
    board.release = "";
    board.more = R"("entries": {})";
    std::string json = scenarioJson(board);
    // The 13 characters are exactly the text "release": "" in quotes. This relies on scenarioJson
    // writing it with one space after the colon; if the text were not found, replace would throw.
    json.replace(json.find(R"("release": "")"), 13, R"("marker": "00 ff 34 2e")");
    // Box 119 belongs to the older layout, so its appearance proves the path taken. The No there
    // ends the run before any conversion.
    VoiceRun run(json, {Answer::Yes, Answer::No});
    EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{text(172), text(119)}));
    EXPECT_NE(run.sink().logText().find("Voice board release marker: 00 FF 34 2E\n"), std::string::npos)
        << run.sink().logText();
}

} // namespace
