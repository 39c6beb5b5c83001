// Faults the simulated panel injects on the frames a scenario or a test names.
#include "images/device_secrets.h"
#include "support/sim_running.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using simhost::Bytes;
using simhost::exchange;
using simhost::header;

// Checks how faults injected into the simulated panel change its replies, its memory, the serial
// line and the trace. Requests and their correct replies are fixed constants, and exchange() sends
// a request and collects the bytes that come back. Faults are set by frame number, for the next
// frames, or in the scenario, and a normal request afterwards often shows that the effect has
// ended. Frames count from 1 in each new simulator, so an additional exchange before a fault
// shifts which frame it hits.
constexpr std::uint8_t kBrevano = device_secrets::linkKeys[1];
// Used where a reply may be missing or short, so that the wait ends soon.
constexpr auto kSilence = 300ms;

const Bytes kModelRead = header(0x00, 0, 0, 0x4005, 5);
// The last byte is the sum of the data modulo 256: five digits give 5 * 0x30 + 7 + 4 = 0xFB.
const Bytes kModelReply{'0', '0', '7', '0', '4', 0xFB};
const Bytes kReleaseRead = header(0x00, 0, 0, 0x4000, 3);
// 0x35 + 0x2E + 0x31 = 0x94.
const Bytes kReleaseReply{'5', '.', '1', 0x94};

// The header always announces two bytes, so data must hold exactly two.
Bytes writeFrame(const Bytes& data) {
    return simhost::join(header(0x01, 0, 0, 0x2000, 2), data);
}

// Three frames go out and only the second is faulted; the first and third show that its neighbours
// are untouched.
TEST(SimFaults, ReplyFaultsOnTheFrameTheyName) {
    struct Case {
        sim::FaultKind kind;
        // For ShortReply, how many bytes still arrive; -1 drops just the last one. The other kinds
        // are given -1 as well.
        int bytes;
        Bytes faultedReply; // to the model read of frame 2
    };
    const Bytes badSum{'0', '0', '7', '0', '4', 0xFC}; // the model reply's sum plus one
    for (const Case& c :
         {Case{sim::FaultKind::NoReply, -1, {}}, Case{sim::FaultKind::BadChecksum, -1, badSum},
          Case{sim::FaultKind::ShortReply, -1, Bytes(kModelReply.begin(), kModelReply.end() - 1)},
          Case{sim::FaultKind::ShortReply, 2, {'0', '0'}}, Case{sim::FaultKind::LateReply, -1, {}}}) {
        SCOPED_TRACE(std::string(sim::faultName(c.kind)) + " " + std::to_string(c.bytes));
        RunningSim r("{}");
        // The fields are the kind, the first frame, the number of frames and the byte count.
        r.sim.injectFault({c.kind, 2, 1, c.bytes});
        EXPECT_EQ(exchange(*r.port, kModelRead, 6, kBrevano), kModelReply);
        // A late reply looks like silence at this point, so its expected bytes are empty.
        EXPECT_EQ(exchange(*r.port, kModelRead, 6, kBrevano, false, kSilence), c.faultedReply);
        // The next request has to ask for 10 bytes, 6 held over from the model read and 4 of its
        // own reply.
        if (c.kind == sim::FaultKind::LateReply) {
            // The held reply arrives just ahead of the answer to the next frame.
            EXPECT_EQ(exchange(*r.port, kReleaseRead, 10, kBrevano),
                      simhost::join(kModelReply, kReleaseReply));
        } else {
            EXPECT_EQ(exchange(*r.port, kReleaseRead, 4, kBrevano), kReleaseReply);
        }
        EXPECT_EQ(r.sim.counters().faultsApplied, 1);
    }
}

// A missing or wrong acknowledge does not prove that the write failed: with BadChecksum and
// ShortReply the data is stored, and only NoReply drops it.
TEST(SimFaults, OnlyNoReplyLeavesAWriteUndone) {
    struct Case {
        sim::FaultKind kind;
        Bytes ack;
        bool kept;
    };
    // The right acknowledge is 0x01 + 0x02 = 0x03, so the bad one is 0x04. It is a single byte, so
    // a short reply leaves nothing and looks the same to the host as NoReply.
    for (const Case& c :
         {Case{sim::FaultKind::NoReply, {}, false}, Case{sim::FaultKind::BadChecksum, {0x04}, true},
          Case{sim::FaultKind::ShortReply, {}, true}}) {
        SCOPED_TRACE(sim::faultName(c.kind));
        RunningSim r("{}");
        r.sim.failNextFrames(c.kind);
        EXPECT_EQ(exchange(*r.port, writeFrame({0x01, 0x02}), 1, kBrevano, false, kSilence), c.ack);
        // Memory is read from the simulator directly, past the link; the address holds zeros until
        // something is written.
        EXPECT_EQ(r.sim.memory(0, 0, 0x2000, 2), (c.kept ? Bytes{0x01, 0x02} : Bytes{0x00, 0x00}));
    }
}

// A start of 1 and a count of 3 cover frames 1 to 3, so the fourth request is answered again.
TEST(SimFaults, CountCoversConsecutiveFrames) {
    RunningSim r("{}");
    r.sim.injectFault({sim::FaultKind::NoReply, 1, 3});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(exchange(*r.port, kModelRead, 6, kBrevano, false, kSilence).empty()) << i;
    EXPECT_EQ(exchange(*r.port, kModelRead, 6, kBrevano), kModelReply);
}

// The hang-up replaces the terminal behind the link. The old path goes stale while the link at
// ptyPath() points to the new one, which is why the port must be reopened before it can talk
// again.
TEST(SimFaults, HangUpDropsTheLineUntilTheHostReopensTheLink) {
    RunningSim r("{}");
    const std::string before = r.sim.slavePath();
    r.sim.failNextFrames(sim::FaultKind::HangUp);
    EXPECT_TRUE(exchange(*r.port, kModelRead, 6, kBrevano).empty());
    EXPECT_TRUE(r.port->hungUp());
    EXPECT_NE(r.sim.slavePath(), before);
    EXPECT_EQ(std::filesystem::read_symlink(r.sim.ptyPath()).string(), r.sim.slavePath());

    r.port->reopen();
    EXPECT_EQ(exchange(*r.port, kModelRead, 6, kBrevano), kModelReply);
    EXPECT_EQ(r.sim.counters().hangUps, 1);
}

TEST(SimFaults, ScenarioFaultsShowInTheTraceFile) {
    const std::string path = testing::TempDir() + "sim_faults_trace.txt";
    sim::Installation sim(sim::Scenario::fromJson(R"({"faults": [
        {"frame": 1, "kind": "badChecksum"}, {"frame": 2, "kind": "noReply"}]})"));
    // The trace file is set before start(), so that the first frame is already in it.
    ASSERT_TRUE(sim.setTraceFile(path));
    sim.start();
    simhost::Port port(sim.ptyPath());
    exchange(port, kModelRead, 6, kBrevano);
    exchange(port, writeFrame({0x01, 0x02}), 1, kBrevano, false, kSilence);
    port.send({0x00}); // a lone byte: dropped after the quiet gap
    // Without this pause the lone byte could be taken as the start of the next request's header.
    std::this_thread::sleep_for(kSilence);
    exchange(port, kReleaseRead, 4, kBrevano, false, kSilence);
    // The simulator is stopped before the file is read, so nothing is added to the trace while it
    // is being checked.
    sim.stop();

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string trace = text.str();
    // The fault is noted on the incoming request too, although the request itself is good, as its
    // header sum shows.
    EXPECT_NE(trace.find("#1    in  read     cmd 0x00 bank   0 page 0x00 addr 0x004005 len 5 hdr-sum ok "
                         "fault badChecksum"),
              std::string::npos)
        << trace;
    // The outgoing data is unharmed; only the sum is one too high, 0xfc instead of 0xfb.
    EXPECT_NE(trace.find("data 30 30 37 30 34 sum 0xfc BAD fault badChecksum"), std::string::npos) << trace;
    EXPECT_NE(
        trace.find("#2    in  write    cmd 0x01 bank   0 page 0x00 addr 0x002000 len 2 data 01 02 hdr-sum ok "
                   "fault noReply"),
        std::string::npos)
        << trace;
    EXPECT_NE(trace.find("incomplete frame dropped"), std::string::npos) << trace;
    // EXPECT failures do not leave the test, so the file is removed even when a check above fails.
    std::filesystem::remove(path);
}

} // namespace
