/*
 * Moves blocks between the link and a simulated panel's memory and checks both the bytes and the
 * frames that carried them. A test fills the panel's memory, may arm a number of faults, calls a
 * block function and then compares the buffer with the memory and frameLengths with the expected
 * split. The retry tests rest on one rule: a frame gets ten attempts unless setRetries changes
 * that for the next block.
 */
#include "link_sim_fixture.h"
#include "panel/high_speed_switch.h"

#include <chrono>
#include <numeric>

namespace {

using BlockTransfer = LinkAgainstSimulator;

// Neighbouring bytes differ, so a frame that is shifted, lost or repeated shows up in a
// comparison. Values wrap after 255: counting(300, 100) reaches 255 at index 155 and goes on with
// 0.
sim::Bytes counting(std::size_t count, std::uint8_t first = 0) {
    sim::Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST_F(BlockTransfer, BlockOf200BytesIsThreeFramesOf66AndOneOf2WithTheGauge) {
    sim::Installation& panel = startPanel(panelScenario());
    panel.setMemory(255, 0, 0x012345, counting(200, 9));
    ASSERT_EQ(link.open(1), 0);
    sink.attachGauge();
    std::vector<std::uint8_t> buffer(200);
    ASSERT_EQ(link.readBlock(buffer.data(), 0x012345, 200, 255, 0), 0);
    EXPECT_EQ(buffer, counting(200, 9));
    EXPECT_EQ(frameLengths(panel), (std::vector<std::uint16_t>{66, 66, 66, 2}));
    EXPECT_EQ(panel.frames().back().address, 0x012345u + 198);
    // The range is the number of full frames, 200 / 66 = 3. The gauge steps once for each of them,
    // then goes back to 0 and is detached by the link.
    EXPECT_EQ(sink.gaugeRanges(), std::vector<int>{3});
    EXPECT_EQ(sink.gaugeValues(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(sink.gaugeAttached());
}

TEST_F(BlockTransfer, WrittenBlockLandsInPanelMemory) {
    sim::Installation& panel = startPanel(panelScenario());
    ASSERT_EQ(link.open(1), 0);
    const sim::Bytes data = counting(300, 100);
    ASSERT_EQ(link.writeBlock(data.data(), 0x020000, 300, 255, 0), 0);
    EXPECT_EQ(panel.memory(255, 0, 0x020000, 300), data);
    // 300 bytes are 4 x 66 + 36, so writes are cut like reads.
    EXPECT_EQ(frameLengths(panel), (std::vector<std::uint16_t>{66, 66, 66, 66, 36}));
}

TEST_F(BlockTransfer, FailedFramesAreRetriedOverAReopenedPort) {
    const struct {
        const char* name;
        sim::FaultKind fault;
        int count;
    } cases[] = {
        {"wrong checksums", sim::FaultKind::BadChecksum, 3},
        {"short answers", sim::FaultKind::ShortReply, 1},
        {"no answer", sim::FaultKind::NoReply, 1},
        {"line dropped", sim::FaultKind::HangUp, 2},
    };
    int port = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Installation& panel = startPanel(panelScenario(), port);
        panel.setMemory(255, 0, 0x1000, counting(100));
        ASSERT_EQ(link.open(port), 0);
        panel.failNextFrames(c.fault, c.count);
        std::vector<std::uint8_t> buffer(100);
        ASSERT_EQ(link.readBlock(buffer.data(), 0x1000, 100, 255, 0), 0) << link.lastFailure();
        EXPECT_EQ(buffer, counting(100));
        // 100 bytes need two good frames, 66 + 34, and each fault adds one frame that had to be
        // repeated. With three wrong checksums that makes 5.
        EXPECT_EQ(panel.frames().size(), static_cast<std::size_t>(c.count + 2));
        EXPECT_FALSE(link.errorFlag());
        link.close();
        ++port;
    }
}

TEST_F(BlockTransfer, FrameFailingEveryAttemptFailsTheBlockAndSetsTheErrorFlag) {
    sim::Installation& panel = startPanel(panelScenario());
    ASSERT_EQ(link.open(1), 0);
    panel.failNextFrames(sim::FaultKind::BadChecksum, 10);
    std::vector<std::uint8_t> buffer(200, 0xEE);
    EXPECT_NE(link.readBlock(buffer.data(), 0, 200, 255, 0), 0);
    EXPECT_TRUE(link.errorFlag());
    EXPECT_EQ(panel.frames().size(), 10u) << "the block stops at the failed frame";
    // The fill value survives, so data from an answer with a wrong checksum does not reach the
    // caller's buffer.
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(200, 0xEE));

    // The port was reopened after the last attempt: the caller may go on.
    EXPECT_EQ(link.readBlock(buffer.data(), 0, 200, 255, 0), 0);
}

TEST_F(BlockTransfer, SingleAttemptFailsAtOnceAndTheNextBlockHasTenAgain) {
    sim::Installation& panel = startPanel(panelScenario());
    ASSERT_EQ(link.open(1), 0);
    std::vector<std::uint8_t> buffer(5);
    link.setRetries(1);
    panel.failNextFrames(sim::FaultKind::BadChecksum, 1);
    EXPECT_NE(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_TRUE(link.errorFlag());
    EXPECT_EQ(panel.frames().size(), 1u);

    // Nine faults fit only if the limit is ten again: the tenth attempt succeeds, and with the
    // single frame of the first block the panel has seen 1 + 10 = 11.
    panel.failNextFrames(sim::FaultKind::BadChecksum, 9);
    EXPECT_EQ(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_EQ(panel.frames().size(), 11u);
}

TEST_F(BlockTransfer, LateAnswerIsNotTakenForTheNextFrame) {
    // The panel's answer to the first frame comes after the time-out, together
    // with the answer to the retry; what is left over must be drained before
    // the second frame, or its answer would be read out of step.
    sim::Installation& panel = startPanel(panelScenario());
    panel.setMemory(255, 0, 0x3000, counting(132, 50));
    ASSERT_EQ(link.open(1), 0);
    panel.failNextFrames(sim::FaultKind::LateReply, 1);
    std::vector<std::uint8_t> buffer(132);
    ASSERT_EQ(link.readBlock(buffer.data(), 0x3000, 132, 255, 0), 0);
    EXPECT_EQ(buffer, counting(132, 50));
    EXPECT_FALSE(link.errorFlag());
    // 132 bytes are two frames of 66, and the first was sent twice.
    EXPECT_EQ(panel.frames().size(), 3u);
}

TEST_F(BlockTransfer, ExtendedReadKeepsTwentyBytesOfTwentyEightPerFrame) {
    sim::Scenario scenario = panelScenario();
    // readExtendedBlock is given device 3 but no bank, so the memory has to sit in the bank the
    // link derives from the current brand.
    const int gsmBank = currentBrand.brandPage + 6 + 1;
    scenario.devices.push_back({gsmBank, 3});
    sim::Installation& panel = startPanel(scenario);
    panel.setMemory(gsmBank, 3, 0x020100, counting(45, 1));
    ASSERT_EQ(link.open(1), 0);
    std::vector<std::uint8_t> buffer(45);
    ASSERT_EQ(link.readExtendedBlock(buffer.data(), 0x020100, 45, 3), 0) << link.lastFailure();
    EXPECT_EQ(buffer, counting(45, 1));
    // Each request asks for 8 bytes more than it keeps: 20 + 8, 20 + 8, then 5 + 8 = 13 for the
    // rest of the 45. Addresses advance by the 20 kept, so the frames start at 0x020100, 0x020114
    // and 0x020128.
    EXPECT_EQ(frameLengths(panel), (std::vector<std::uint16_t>{28, 28, 13}));
    const auto frames = panel.frames();
    EXPECT_EQ(frames[1].address, 0x020114u);
    EXPECT_EQ(frames[2].address, 0x020128u);
}

TEST_F(BlockTransfer, PositionScrambleOfTheDebugPage) {
    sim::Scenario scenario = panelScenario();
    scenario.positionScramble = sim::PositionScramble::On;
    sim::Installation& panel = startPanel(scenario);
    ASSERT_EQ(link.open(1), 0);
    const sim::Bytes data = counting(80, 200);
    ASSERT_EQ(link.writeBlock(data.data(), 0x8800, 80, 255, 0, true), 0);
    std::vector<std::uint8_t> buffer(80);
    ASSERT_EQ(link.readBlock(buffer.data(), 0x8800, 80, 255, 0, true), 0);
    EXPECT_EQ(buffer, data);
    // The next read is meant to fail, and one attempt is enough to show it.
    link.setRetries(1);
    EXPECT_NE(link.readBlock(buffer.data(), 0x8800, 10, 255, 0, false), 0)
        << "the panel expects the scramble";
    // The panel's memory holds the plain data, so the scramble exists only on the line and both
    // ends must agree on it.
    EXPECT_EQ(panel.memory(255, 0, 0x8800, 80), data);
}

TEST_F(BlockTransfer, PortThatDoesNotExistCannotBeOpened) {
    mapMissingDevice(1);
    EXPECT_EQ(link.open(1), 1);
    EXPECT_FALSE(link.isOpen());
    EXPECT_NE(link.openFailureText().find("/dev/no-such-serial-device"), std::string::npos);
    std::uint8_t buffer[5];
    // Reading without an open port is allowed: it fails and sets the error flag.
    EXPECT_NE(link.readBlock(buffer, 0x4005, 5, 0, 0), 0);
    EXPECT_TRUE(link.errorFlag());
}

TEST_F(BlockTransfer, AfterTheHighSpeedSwitchBlocksUse768ByteFramesAt115200) {
    sim::Scenario scenario = panelScenario();
    // The simulated panel listens at the high rate from the start, so it can answer only if the
    // link changes its own rate.
    scenario.baud = 115200;
    sim::Installation& panel = startPanel(scenario);
    EXPECT_EQ(switchToHighSpeed(sink, 1), HighSpeedOutcome::PanelAnswered);

    panel.setMemory(255, 0, 0, counting(2000));
    // The high-speed setting survives this new open, unlike the frame size gained by
    // identification.
    ASSERT_EQ(link.open(1), 0);
    std::vector<std::uint8_t> buffer(2000);
    ASSERT_EQ(link.readBlock(buffer.data(), 0, 2000, 255, 0), 0);
    EXPECT_EQ(buffer, counting(2000));
    const std::vector<std::uint16_t> lengths = frameLengths(panel);
    // The first frame belongs to the switch itself and is skipped. The 2000 bytes then go as 2 x
    // 768 + 464.
    EXPECT_EQ(std::vector<std::uint16_t>(lengths.begin() + 1, lengths.end()),
              (std::vector<std::uint16_t>{768, 768, 464}));
    EXPECT_EQ(panel.counters().rateMismatches, 0);
}

} // namespace
