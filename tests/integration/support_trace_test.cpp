// The support trace against the simulator: a keypad update's trace holds the
// frames the panel saw, one for one, and a LAN login never shows its password.
#include "devices/peripheral_kind.h"
#include "devices/peripheral_update.h"
#include "devices_harness.h"
#include "images/brand_table.h"
#include "lan_fixture.h"
#include "link/panel_link.h"
#include "link/support_trace.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The support trace in a fresh file for the length of a test.
class TraceFile {
  public:
    // mkdtemp writes the final name over the X characters, so it needs a buffer it may change. A
    // fresh directory for each object keeps tests that run at the same time apart.
    TraceFile() {
        std::string pattern = (fs::temp_directory_path() / "vesta_trace_XXXXXX").string();
        if (mkdtemp(pattern.data()))
            directory_ = pattern;
        // There is one support trace for the whole process, so two of these objects must not live
        // at once. The result is kept for the test to assert, as a constructor cannot return it.
        opened_ = supportTrace().open((directory_ / "trace.txt").string());
    }
    // The trace is closed first, so that it no longer writes to the file when the directory goes.
    ~TraceFile() {
        supportTrace().close();
        fs::remove_all(directory_);
    }
    // A copy would close the trace and delete the directory a second time, under the object still
    // in use.
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    bool opened() const { return opened_; }
    std::string text() const {
        // Lines may still be waiting in the trace's buffer; without the flush the text read back
        // could lack the newest ones.
        supportTrace().flush();
        std::ostringstream content;
        content << std::ifstream(directory_ / "trace.txt").rdbuf();
        return content.str();
    }

  private:
    fs::path directory_;
    bool opened_ = false;
};

// One frame line of the trace, read back.
struct TracedFrame {
    // True for a request of the host, false for the answer line that follows it.
    bool out = false;
    std::string transport;
    int command = 0;
    int bank = 0;
    std::uint32_t address = 0;
    std::uint32_t length = 0;
    // What the answer line says after the waiting time, such as "ok" or "no answer"; empty on a
    // request line.
    std::string outcome;
    // Stays empty when the line has no data or shows a mask in its place.
    std::vector<std::uint8_t> data;
};

// " 30 31 ff" -> its bytes; nullopt when it is not just that.
std::optional<std::vector<std::uint8_t>> hexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // Each byte takes three characters, a space and two digits, so " 30 31 ff" gives three bytes.
    // An empty text gives an empty list, not nullopt.
    for (std::size_t at = 0; at < text.size(); at += 3) {
        unsigned byte = 0;
        // The length is tested first, because the character and the pair are read only when three
        // characters are left. The pair is copied into a string since sscanf needs a terminating
        // zero.
        if (text.size() - at < 3 || text[at] != ' ' ||
            std::sscanf(std::string(text.substr(at + 1, 2)).c_str(), "%2x", &byte) != 1)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

// The frame lines of the trace (requests and answers), read back.
std::vector<TracedFrame> tracedFrames(const std::string& text) {
    std::vector<TracedFrame> frames;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A frame line has both marks. Other lines, such as the LAN greeting, which has no
        // command, are passed over.
        const std::size_t time = line.find(" ms ");
        const std::size_t header = line.find(" cmd 0x");
        if (time == std::string::npos || header == std::string::npos)
            continue;
        TracedFrame frame;
        // Both arrays have one place more than the widths 3 and 7 in the format below, for the
        // terminating zero.
        char direction[4] = {};
        char transport[8] = {};
        unsigned command = 0;
        unsigned address = 0;
        // The page is matched but not stored, so a full header counts four values and not five.
        if (std::sscanf(line.c_str() + time, " ms %3s %7s", direction, transport) != 2 ||
            std::sscanf(line.c_str() + header, " cmd 0x%x bank %d page 0x%*x addr 0x%x len %u", &command,
                        &frame.bank, &address, &frame.length) != 4)
            continue;
        frame.out = std::string(direction) == "out";
        frame.transport = transport;
        frame.command = static_cast<int>(command);
        frame.address = address;
        // Marks where the outcome stops: at the end of the line, or at the data once that has been
        // read as bytes.
        std::size_t end = line.size();
        const std::size_t data = line.rfind(" data ");
        if (data != std::string::npos) {
            // Skips five of the six characters of " data ", since hexBytes expects a space before
            // each pair. A mask is not hexadecimal and leaves the data empty.
            if (const auto bytes = hexBytes(std::string_view(line).substr(data + 5))) {
                frame.data = *bytes;
                end = data;
            }
        }
        // For "wait 5050 ms: ok data 30 30" the outcome is "ok" and the data two bytes. The check
        // against end keeps the length from going below zero.
        const std::size_t outcome = line.find(" ms: ");
        if (outcome != std::string::npos && outcome < end)
            frame.outcome = line.substr(outcome + 5, end - outcome - 5);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The panel's side: each request it understood and its reply, if it sent one.
struct SimExchange {
    sim::TraceEntry request;
    // Empty when the panel sent nothing, which is how a lost answer shows up.
    std::optional<sim::TraceEntry> reply;
};

std::vector<SimExchange> simExchanges(const std::vector<sim::TraceEntry>& entries) {
    std::vector<SimExchange> exchanges;
    for (const sim::TraceEntry& entry : entries) {
        // Frame number 0 marks an entry that belongs to no request.
        if (entry.frame == 0)
            continue;
        // A request opens an exchange. An outgoing entry completes it only if it carries no note
        // and has the number of the latest request, so the exchange otherwise stays without a
        // reply.
        if (entry.direction == sim::TraceEntry::Direction::In)
            exchanges.push_back({entry, std::nullopt});
        else if (entry.note.empty() && !exchanges.empty() && exchanges.back().request.frame == entry.frame)
            exchanges.back().reply = entry;
    }
    return exchanges;
}

// Every request of the trace against the panel's, in order, and every answer
// against the reply the panel sent (or did not send).
void expectSameFrames(const std::vector<TracedFrame>& traced, const std::vector<SimExchange>& panel) {
    // The loop reads two traced lines for each panel frame, so it must not start unless the sizes
    // match. The assertion leaves this function only, and the caller goes on.
    ASSERT_EQ(traced.size(), 2 * panel.size()) << "a request and an answer line for each frame";
    for (std::size_t i = 0; i < panel.size(); ++i) {
        const TracedFrame& request = traced[2 * i];
        const TracedFrame& answer = traced[2 * i + 1];
        const sim::TraceEntry& seen = panel[i].request;
        SCOPED_TRACE("frame " + std::to_string(seen.frame));
        // Requests and answers must alternate; a swapped pair would make the comparisons below
        // meaningless.
        ASSERT_TRUE(request.out);
        ASSERT_FALSE(answer.out);
        EXPECT_EQ(request.transport, "serial");
        EXPECT_EQ(request.command, seen.command);
        EXPECT_EQ(request.bank, seen.bank);
        EXPECT_EQ(request.address, seen.address);
        EXPECT_EQ(request.length, seen.length);
        EXPECT_EQ(request.data, seen.data);
        // The lowest bit separates writes from reads, in 0x01 and 0x11 as against 0x00 and 0x10.
        const bool write = (seen.command & 0x01) != 0;
        // The reply must not be touched in this case, so the loop goes on to the next frame.
        if (!panel[i].reply) {
            EXPECT_TRUE(answer.outcome.starts_with("no answer")) << answer.outcome;
            continue;
        }
        const sim::TraceEntry& reply = *panel[i].reply;
        // Works both ways: a good sum must be traced as ok, and a wrong one must not be.
        EXPECT_EQ(answer.outcome.starts_with("ok"), reply.checksumOk) << answer.outcome;
        // The answer to a write has no data of its own; the trace shows the acknowledgement byte
        // there. For a read it shows the data without the sum.
        EXPECT_EQ(answer.data, write ? std::vector<std::uint8_t>{reply.sum} : reply.data);
    }
}

// A TOLM-KB keypad with the old boot loader, alone on the bus.
std::string keypadScenario() {
    devices_test::Installation installation;
    // Keypad 0 is in the list of configured keypads and in that of kind B, and no keypad is lost.
    installation.layout = {{"keypadsConfigured", {0}}, {"keypadsKindB", {0}}, {"keypadsLost", {}}};
    devices_test::Device keypad{"keypad", devices_test::keypadBank, 0};
    // A piece of JSON that goes into the device's description as it stands.
    keypad.model = R"("keypadKind": 0, "boot": "old")";
    installation.devices = {keypad};
    return installation.json();
}

TEST(SupportTrace, AKeypadUpdateTracesTheFramesThePanelSawOneForOne) {
    struct Case {
        const char* name;
        std::vector<sim::Fault> faults;
    };
    // A fault is its kind, the first frame it hits and how many. Frames 2 and 3 get no answer and
    // frame 4 a wrong sum, so the same request succeeds as frame 5, its fourth attempt.
    const Case cases[] = {
        {"clean line", {}},
        {"two lost answers, then a wrong sum",
         {{sim::FaultKind::NoReply, 2, 2}, {sim::FaultKind::BadChecksum, 4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Installation panel(sim::Scenario::fromJson(keypadScenario()));
        // Set before the panel starts, so that the frame numbers count from its first frame.
        for (const sim::Fault& fault : c.faults)
            panel.injectFault(fault);
        panel.start();
        ManualClock clock;
        ScriptedSink sink;
        // The update asks the user along the way, and the answers are queued before it runs.
        for (int box = 0; box < 4; ++box)
            sink.answer(Answer::Ok);
        PanelLink link;
        // Port 1 leads to the simulator's terminal, and the context below names the same number.
        link.setPortMap(ComPortMap({{1, panel.ptyPath()}}, false));
        installPanelLink(&link);
        installClock(&clock);
        MessageCatalogue::select(MessageCatalogue::English);
        selectBrand(1);
        // Opened before the update, so that its very first frame is in the trace; the comparison
        // needs both sides complete.
        const TraceFile trace;
        ASSERT_TRUE(trace.opened());

        ProcedureContext context;
        context.portNumber = 1;
        runPeripheralUpdate(sink, context, PeripheralKinds::keypads);
        // The clock and the link are local to this loop, so the program must let go of them before
        // they are destroyed.
        installClock(nullptr);
        installPanelLink(nullptr);
        // The panel's trace is read after this, when no more entries can be added.
        panel.stop();

        EXPECT_NE(sink.logText().find(devices_test::message(17, 1)), std::string::npos) << sink.logText();
        const std::string text = trace.text();
        const std::vector<TracedFrame> traced = tracedFrames(text);
        const std::vector<SimExchange> seen = simExchanges(panel.trace());
        // Keeps the comparison from passing on a short run, where an update that broke off early
        // would also agree frame for frame.
        ASSERT_GT(seen.size(), 100u);
        expectSameFrames(traced, seen);
        if (!c.faults.empty()) {
            // Frames 2 to 4 failed, so the attempt that succeeded must be numbered 4.
            EXPECT_NE(text.find(" try 4/10 "), std::string::npos) << "the attempts of the faulted frame";
        }
    }
}

// The password's bytes, as text and as the trace writes data.
void expectNoPassword(const std::string& text, const std::string& password) {
    EXPECT_EQ(text.find(password), std::string::npos);
    // Builds the form in which the trace would print the bytes, a space and two digits each, and
    // searches for the whole run.
    std::string hex;
    char pair[4];
    // Taken as unsigned so that a character above 0x7F prints as two digits and is not extended to
    // a negative number.
    for (const unsigned char c : password) {
        std::snprintf(pair, sizeof pair, " %02x", c);
        hex += pair;
    }
    EXPECT_EQ(text.find(hex), std::string::npos);
}

TEST_F(LanTest, TheSupportTraceOfALoginShowsSizesAndHeadersButNeverThePassword) {
    // Opened before the link, since the login happens while the link opens.
    const TraceFile trace;
    ASSERT_TRUE(trace.opened());
    startNewerBoard();
    ASSERT_EQ(link.open(1), 0);
    EXPECT_EQ(readModelCode(), "00704");
    const std::string text = trace.text();
    expectNoPassword(text, password);
    // The login probe and the unlock, as the board decrypted them.
    EXPECT_NE(
        text.find("out secure read          cmd 0x00 bank 0 page 0x00 addr 0x00fed2 len 1 sealed 16 bytes"),
        std::string::npos)
        << text;
    // The header and the sizes stay readable, and the mask stands where the data would be.
    EXPECT_NE(text.find("out secure write         cmd 0x01 bank 249 page 0x00 addr 0x000000 len 1 sealed 16 "
                        "bytes data <masked: secure channel>"),
              std::string::npos)
        << text;
    // The answer to an ordinary read is not masked: 30 30 37 30 34 is "00704" in ASCII, the model
    // code read above.
    EXPECT_NE(text.find("in  LAN    read          cmd 0x00 bank 0 page 0x00 addr 0x004005 len 5 try 2/3 wait "
                        "5050 ms: ok data 30 30 37 30 34"),
              std::string::npos)
        << text;
}

TEST_F(LanTest, TheOlderBoardsGreetingIsMaskedOnTheSupportTrace) {
    // Ten characters, which is the length the greeting line must show.
    const std::string greeting = "s3cr3tW0rd";
    const TraceFile trace;
    ASSERT_TRUE(trace.opened());
    startOlderBoard(greeting);
    ASSERT_EQ(link.open(1), 0);
    EXPECT_EQ(readModelCode(), "00704");
    const std::string text = trace.text();
    expectNoPassword(text, greeting);
    // The length is still traced, so a reader can see that a greeting went out and how long it
    // was, but not its text.
    EXPECT_NE(text.find("out LAN    greeting      len 10 data <masked: LAN password>"), std::string::npos)
        << text;
}

} // namespace
