/*
 * Checks the text of trace lines and the shared trace that writes them to a file. The first test
 * formats TraceLine values built by hand; the file tests record lines through supportTrace() and
 * read the file back; the link tests let the fixture's link talk to its panel and search for the
 * lines this leaves. TraceAttempt and TraceSecret objects act on the lines recorded while they
 * live. As there is one trace for all, both fixtures close it in TearDown.
 */
#include "link/support_trace.h"
#include "link/support_trace_session.h"
#include "panel_link_fixture.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The ASCII digits 00704, which the trace prints as 30 30 37 30 34.
const std::vector<std::uint8_t> someData{0x30, 0x30, 0x37, 0x30, 0x34};

// Sets the fields that every line needs. The helpers below each take a line by value, add one
// optional part and return it, so a case is built by nesting them; a part that was never set does
// not show in the text.
TraceLine line(std::uint64_t timeMs, TraceDirection direction, TraceTransport transport,
               std::string_view what, std::size_t length) {
    TraceLine made;
    made.timeMs = timeMs;
    made.direction = direction;
    made.transport = transport;
    made.what = what;
    made.length = length;
    return made;
}

TraceLine withHeader(TraceLine made, TraceHeader header) {
    made.header = header;
    return made;
}

TraceLine withAttempt(TraceLine made, int attempt, int attempts) {
    made.attempt = attempt;
    made.attempts = attempts;
    return made;
}

TraceLine withAnswer(TraceLine made, unsigned waitMs, std::string outcome) {
    made.waitMs = waitMs;
    made.outcome = std::move(outcome);
    return made;
}

// Without a reason the bytes are printed. With one, the text shows the reason in their place,
// while the length stays visible.
TraceLine withData(TraceLine made, std::span<const std::uint8_t> data, std::string_view maskedBecause = {}) {
    made.data = data;
    made.maskedBecause = maskedBecause;
    return made;
}

TEST(SupportTraceLine, Format) {
    using enum TraceDirection;
    using enum TraceTransport;
    // The four values are printed in this order as cmd, bank, page and addr, the bank in decimal
    // and the others in hexadecimal.
    const TraceHeader modelCode{0x00, 0, 0, 0x4005};
    TraceLine secure = withHeader(line(11, In, Secure, "read", 1), {0x00, 0, 0, 0xFED2});
    // Set directly, as no helper covers it. It is printed beside the plain length: one byte of
    // data travels as a sealed block of 16.
    secure.sealedSize = 16;
    struct Case {
        TraceLine line;
        std::string expected;
    };
    // The expected texts also fix the columns: the time is right-aligned in ten places, the
    // direction takes three, the transport six and the name of the operation thirteen, each
    // followed by a space. Changing a width breaks every case here and several searches further
    // down.
    const Case cases[] = {
        {withAttempt(withHeader(line(1234, Out, Serial, "read", 5), modelCode), 1, 10),
         "      1234 ms out serial read          cmd 0x00 bank 0 page 0x00 addr 0x004005 len 5 try 1/10\n"},
        {withData(withAnswer(withAttempt(withHeader(line(1236, In, Serial, "read", 5), modelCode), 2, 10),
                             1250, "ok"),
                  someData),
         "      1236 ms in  serial read          cmd 0x00 bank 0 page 0x00 addr 0x004005 len 5 try 2/10 wait "
         "1250 ms: ok data 30 30 37 30 34\n"},
        {withAnswer(withHeader(line(7, In, Lan, "write", 1), {0x11, 66, 3, 0x454}), 5000,
                    "no answer (answer of 0 of 1 bytes within 5000 ms)"),
         "         7 ms in  LAN    write         cmd 0x11 bank 66 page 0x03 addr 0x000454 len 1 wait 5000 "
         "ms: "
         "no answer (answer of 0 of 1 bytes within 5000 ms)\n"},
        {withData(line(9, Out, Serial, "raw", 2), std::span(someData).first(2)),
         "         9 ms out serial raw           len 2 data 30 30\n"},
        {withData(line(10, Out, Lan, "greeting", 5), someData, "LAN password"),
         "        10 ms out LAN    greeting      len 5 data <masked: LAN password>\n"},
        {withData(withAnswer(secure, 4160, "ok"), std::span(someData).first(1), "secure channel"),
         "        11 ms in  secure read          cmd 0x00 bank 0 page 0x00 addr 0x00fed2 len 1 sealed 16 "
         "bytes "
         "wait 4160 ms: ok data <masked: secure channel>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTraceLine(c.line), c.expected);
}

// A trace file in a fresh directory, read back after the test's lines.
class SupportTraceFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesta_trace_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        path_ = (directory_ / "trace.txt").string();
    }
    void TearDown() override {
        // Closed before the directory goes, so that nothing more is written to a deleted file and
        // the next test starts with the trace off.
        supportTrace().close();
        fs::remove_all(directory_);
    }

    // The lines written so far, the file's heading left out.
    std::vector<std::string> lines() const {
        // Recorded lines may still be in a buffer, so they are flushed before the file is read.
        // This also has to work on a closed trace, as one test asks for the lines after closing
        // it.
        supportTrace().flush();
        std::ifstream file(path_);
        std::vector<std::string> result;
        for (std::string line; std::getline(file, line);)
            if (!line.starts_with('#'))
                result.push_back(line);
        return result;
    }

    // The line carries neither an attempt nor a mask of its own. What the file shows of them comes
    // from the scopes open at the moment of recording.
    static void recordData(std::string_view what) {
        supportTrace().record(
            withData(line(0, TraceDirection::Out, TraceTransport::Serial, what, 5), someData));
    }

    fs::path directory_;
    std::string path_;
};

TEST_F(SupportTraceFile, SecretsAreMaskedWhileTheirScopeLastsAndAttemptsShowOnTheirLines) {
    ASSERT_TRUE(supportTrace().open(path_));
    {
        // The braces decide what each line shows. Line a gets try 2/3; b and c get try 1/10 from
        // the inner scope, which replaces the outer count, and are masked; d is back at 2/3 with
        // its data visible; e has no try at all.
        const TraceAttempt outer(2, 3);
        recordData("a");
        {
            const TraceSecret secret("user codes and keys");
            const TraceAttempt inner(1, 10);
            recordData("b");
            // A nested scope does not end the outer one's mask.
            { const TraceSecret nested("user code"); }
            recordData("c");
        }
        recordData("d");
    }
    recordData("e");
    const std::vector<std::string> written = lines();
    // An ASSERT, because the checks below index the five lines.
    ASSERT_EQ(written.size(), 5u);
    EXPECT_NE(written[0].find("a             len 5 try 2/3 data 30 30 37 30 34"), std::string::npos)
        << written[0];
    EXPECT_NE(written[1].find("try 1/10 data <masked: user codes and keys>"), std::string::npos)
        << written[1];
    EXPECT_NE(written[2].find("try 1/10 data <masked: user codes and keys>"), std::string::npos)
        << written[2];
    EXPECT_NE(written[3].find("try 2/3 data 30 30 37 30 34"), std::string::npos) << written[3];
    EXPECT_NE(written[4].find("e             len 5 data 30 30 37 30 34"), std::string::npos) << written[4];
}

TEST_F(SupportTraceFile, NothingIsWrittenWhileTheTraceIsOff) {
    recordData("before");
    // Opening and closing leaves a file with nothing but its heading. Neither record may show in
    // it, so a line recorded while the trace is off is dropped, not kept for a later open.
    ASSERT_TRUE(supportTrace().open(path_));
    supportTrace().close();
    recordData("after");
    std::ifstream file(path_);
    std::string heading;
    ASSERT_TRUE(std::getline(file, heading));
    EXPECT_TRUE(heading.starts_with("# vesta_update support trace, started "));
    // The heading starts with a hash sign, which lines() skips, so an empty result means that no
    // trace line was written.
    EXPECT_TRUE(lines().empty());
}

TEST_F(SupportTraceFile, AFileThatCannotBeOpenedIsSaidInTheLogAtStartAndAfterEachProcedure) {
    MessageCatalogue::select(MessageCatalogue::English);
    ScriptedSink sink;
    // The directory in the middle does not exist, so the open fails even for root, whom missing
    // permissions would not stop.
    const std::string missing = (directory_ / "no such directory" / "trace.txt").string();
    startSupportTrace(missing, sink);
    EXPECT_FALSE(supportTrace().isOn());
    const std::string said = "The trace file cannot be opened (" + missing +
                             ": No such file or directory): working on without trace.\n";
    EXPECT_EQ(sink.logText(), said);
    // Cleared, so that the same sentence found again must come from endProcedureTrace: the failure
    // is remembered and repeated after a procedure.
    sink.clearLog();
    endProcedureTrace(sink);
    EXPECT_EQ(sink.logText(), said);

    // A good file after that: the procedures' lines go to it, and nothing more is said.
    ScriptedSink quiet;
    // Starting again with a usable path also has to drop the remembered failure, or
    // endProcedureTrace would go on reporting it.
    startSupportTrace(path_, quiet);
    recordData("a");
    endProcedureTrace(quiet);
    EXPECT_EQ(quiet.fullLog(), "");
    EXPECT_EQ(lines().size(), 1u);
}

// The link's own lines: each attempt of a frame, its data and its answer.
class SupportTraceLink : public PanelLinkTest {
  protected:
    void SetUp() override {
        // The base class goes first on the way up and last on the way down, as it provides the
        // panel and the link. The trace is opened before the test body runs, so it is already on
        // when the link opens its port.
        PanelLinkTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "vesta_trace_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        ASSERT_TRUE(supportTrace().open((directory_ / "trace.txt").string()));
    }
    void TearDown() override {
        supportTrace().close();
        fs::remove_all(directory_);
        PanelLinkTest::TearDown();
    }
    // Returns the whole file, heading included, since the tests look for parts of lines and not
    // for a number of them.
    std::string traceText() const {
        supportTrace().flush();
        std::ostringstream text;
        text << std::ifstream(directory_ / "trace.txt").rdbuf();
        return text.str();
    }

    fs::path directory_;
};

TEST_F(SupportTraceLink, ARetriedWriteShowsEveryAttemptItsDataAndItsAnswers) {
    // Spoils the first answer only, so the link has to send the frame a second time. writeBlock
    // still returns 0: its caller learns nothing of the failed attempt, which shows in the trace
    // alone.
    panel.script({Fault::BadChecksum});
    ASSERT_EQ(link.open(port), 0);
    const std::uint8_t data[2] = {0xA5, 0x5A};
    ASSERT_EQ(link.writeBlock(data, 0x2000, 2, 0, 0), 0);
    const std::string text = traceText();
    const std::string frame = "write         cmd 0x01 bank 0 page 0x00 addr 0x002000 len 2";
    EXPECT_NE(text.find("out serial " + frame + " try 1/10 data a5 5a\n"), std::string::npos) << text;
    // The incoming line keeps the acknowledge as it was received: 00 in the spoiled answer, ff in
    // the good one that matches a5 5a.
    EXPECT_NE(text.find("in  serial " + frame +
                        " try 1/10 wait 1200 ms: wrong checksum in the answer (acknowledge does not match "
                        "the data sent) data 00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("out serial " + frame + " try 2/10 data a5 5a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("in  serial " + frame + " try 2/10 wait 1200 ms: ok data ff\n"), std::string::npos)
        << text;
}

TEST_F(SupportTraceLink, ReadDataAndRawPacketsAreShownUnscrambled) {
    // The trace has to show this value as 30 30 37 30 34, the plain bytes that the caller gets,
    // whatever form they take on the line.
    panel.setRegister(0x4005, "00704");
    ASSERT_EQ(link.open(port), 0);
    std::uint8_t code[5] = {};
    ASSERT_EQ(link.readFrame(code, 0x4005, 5, 0, 0), 0);
    const std::uint8_t packet[3] = {0x01, 0x02, 0x03};
    ASSERT_EQ(link.writeRaw(packet, sizeof packet), 0);
    std::uint8_t reply = 0;
    // The result is ignored on purpose of the check: whether a byte comes within 20 ms does not
    // matter here, only that the attempt leaves a line.
    link.readRaw(&reply, 1, 20);
    const std::string text = traceText();
    // The newline right after the length shows that a frame sent through readFrame has no try
    // part, unlike the attempts of writeBlock above.
    EXPECT_NE(text.find("out serial read          cmd 0x00 bank 0 page 0x00 addr 0x004005 len 5\n"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("in  serial read          cmd 0x00 bank 0 page 0x00 addr 0x004005 len 5 wait 1250 ms: "
                  "ok data 30 30 37 30 34\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("out serial raw           len 3 data 01 02 03\n"), std::string::npos) << text;
    // Compared only up to the outcome, which is left open. The 20 ms are the limit passed to
    // readRaw, not a measured time.
    EXPECT_NE(text.find("in  serial raw           len 1 wait 20 ms: "), std::string::npos) << text;
}

} // namespace
