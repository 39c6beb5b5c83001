/*
 * Drives a PanelLink through opening, single frames, blocks, retries, extended reads and register
 * commands, and checks both what the caller gets back and which requests reached the far side. In
 * serial mode the far side is a fake panel behind a device path, which records requests and plays
 * scripted faults in order. In LAN mode it is a recording transport whose stream answers from
 * memory and logs to the same list as the transport. A test opens the link itself before it
 * expects traffic. Requests pile up within a test, so some checks compare against the count taken
 * beforehand.
 */
#include "link/panel_link.h"

#include "link/lan_link.h"
#include "panel_link_fixture.h"

#include <array>
#include <filesystem>
#include <vector>

namespace {

// The bytes the fake panel answers for count addresses from address on. They depend on the
// address, so a comparison also checks where a read was aimed.
std::vector<std::uint8_t> pattern(std::uint32_t address, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = FakePanel::patternByte(address + static_cast<std::uint32_t>(i));
    return bytes;
}

// ---------------------------------------------------------------- open and close

TEST_F(PanelLinkTest, OpenSetsTheLinkOpenFlagAndCloseClearsItWithTheFrameSizeFlags) {
    ASSERT_EQ(link.open(port), 0) << link.openFailureText();
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(link.portNumber(), port);
    // Both flags are set before the close so that clearing them can be seen; on a fresh link the
    // last two checks would prove nothing.
    link.setReleaseFlag();
    link.set128ByteFrames(true);
    link.close();
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.releaseFlag());
    EXPECT_FALSE(link.use128ByteFrames());
}

TEST_F(PanelLinkTest, PortsThatCannotBeOpenedFailWithAReason) {
    // Port 2 is in the map but its device does not exist, while port 3 is not in the map at all.
    // The working port stays in the map, so that the last open can show that success empties the
    // failure text.
    link.setPortMap(ComPortMap({{port, panel.devicePath().string()}, {2, "/dev/no-such-tty"}}, false));
    EXPECT_EQ(link.open(2), 1);
    EXPECT_FALSE(link.isOpen());
    EXPECT_NE(link.openFailureText().find("/dev/no-such-tty"), std::string::npos) << link.openFailureText();

    EXPECT_EQ(link.open(3), 1) << "a number the map does not know";
    EXPECT_NE(link.openFailureText().find("COM3"), std::string::npos) << link.openFailureText();

    ASSERT_EQ(link.open(port), 0);
    EXPECT_TRUE(link.openFailureText().empty());
}

TEST_F(PanelLinkTest, OperationsOnAClosedLinkFailAtOnce) {
    std::uint8_t buffer[4]{};
    EXPECT_EQ(link.readFrame(buffer, 0, 4, 0, 0), -1);
    EXPECT_EQ(link.writeFrame(buffer, 0, 4, 0, 0), -1);
    EXPECT_TRUE(panel.requests().empty());
}

// ---------------------------------------------------------------- single frames

TEST_F(PanelLinkTest, ReadFrameReturnsTheAnswerOfTheAddressedMemory) {
    ASSERT_EQ(link.open(port), 0);
    std::array<std::uint8_t, 6> buffer{};
    // Bank 255 is expected on the line as bank byte 1, not as 255, and the address must arrive
    // with all its bits, beyond 16 of them.
    ASSERT_EQ(link.readFrame(buffer.data(), 0x12345, 6, 255, 9), 0) << link.lastFailure();
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), pattern(0x12345, 6));
    const auto requests = panel.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 0x00);
    EXPECT_EQ(requests[0].bankByte, 1);
    EXPECT_EQ(requests[0].address, 0x12345u);
    EXPECT_EQ(clock.totalSlept(), 3u) << "the 3 ms pause before every read frame";
}

TEST_F(PanelLinkTest, ReadFrameFailuresLeaveTheDestinationUntouched) {
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"wrong checksum", Fault::BadChecksum}, {"short answer", Fault::Short}, {"no answer", Fault::Silent}};
    ASSERT_EQ(link.open(port), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One fault is queued per case and used up by the one request that follows, so the cases
        // do not affect each other.
        panel.script({c.fault});
        std::array<std::uint8_t, 8> buffer;
        buffer.fill(0xEE);
        EXPECT_EQ(link.readFrame(buffer.data(), 0x100, 8, 0, 0), -1);
        for (std::uint8_t byte : buffer)
            EXPECT_EQ(byte, 0xEE);
        EXPECT_FALSE(link.errorFlag()) << "a single frame has no attempts to exhaust";
    }
}

TEST_F(PanelLinkTest, WriteFrameSucceedsOnTheRightAcknowledgeOnly) {
    ASSERT_EQ(link.open(port), 0);
    // The right acknowledge is the sum of the data modulo 256: 0x10 + 0x20 + 0xFF = 0x12F, so
    // 0x2F. The scripted fault spoils it for the second write, which must then fail although the
    // panel received the request.
    const std::uint8_t data[] = {0x10, 0x20, 0xFF};
    EXPECT_EQ(link.writeFrame(data, 0x0454, 3, 0x46, 2), 0) << link.lastFailure();
    panel.script({Fault::BadChecksum});
    EXPECT_EQ(link.writeFrame(data, 0x0454, 3, 0x46, 2), -1);

    const auto requests = panel.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, 0x11);
    EXPECT_EQ(requests[0].pageByte, 2);
    EXPECT_EQ(requests[0].bankByte, 0x45);
    EXPECT_EQ(requests[0].data, (std::vector<std::uint8_t>{0x10, 0x20, 0xFF}));
}

TEST_F(PanelLinkTest, EveryFrameUsesTheCurrentBrandKey) {
    ASSERT_EQ(link.open(port), 0);
    // The port stays open while the brand changes, so the key has to be looked up for each frame
    // and not kept from open.
    selectBrand(0); // the fake panel answers only to brand 1's key
    std::uint8_t buffer[5];
    EXPECT_EQ(link.readFrame(buffer, 0x4005, 5, 0, 0), -1);
    selectBrand(1);
    EXPECT_EQ(link.readFrame(buffer, 0x4005, 5, 0, 0), 0);
}

TEST_F(PanelLinkTest, LateAnswerToAnEarlierFrameIsDrainedBeforeTheNextRequest) {
    ASSERT_EQ(link.open(port), 0);
    // The first read gives up before its answer arrives. Waiting until the panel has sent it makes
    // sure the stale bytes lie in the port's input when the second request starts. The second read
    // uses another address, so that a stale answer would differ from the expected pattern.
    panel.script({Fault::Late});
    std::array<std::uint8_t, 4> first{};
    EXPECT_EQ(link.readFrame(first.data(), 0x200, 4, 0, 0), -1);
    // The late answer has a valid checksum: taken for the next frame's, it would pass.
    ASSERT_TRUE(panel.waitForAnswers(1, 3000));
    std::array<std::uint8_t, 4> second{};
    ASSERT_EQ(link.readFrame(second.data(), 0x301, 4, 0, 0), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(second.begin(), second.end()), pattern(0x301, 4));
}

// ---------------------------------------------------------------- position scramble

TEST_F(PanelLinkTest, PositionScrambleIsAppliedToRequestsAndReplies) {
    // A second panel that expects scrambled frames replaces the fixture's one in the port map
    // before the link is opened.
    FakePanel scrambled(device_secrets::linkKeys[1], true);
    link.setPortMap(ComPortMap({{port, scrambled.devicePath().string()}}, false));
    ASSERT_EQ(link.open(port), 0);
    // 70 bytes are one full frame of 66 and one of 4, so the scramble is tested across a frame
    // boundary. Two frames each for the write and the read make the four requests counted below,
    // and request 1 carries data[66] to data[69].
    std::vector<std::uint8_t> data(70);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 3);
    EXPECT_EQ(link.writeBlock(data.data(), 0x8800, 70, 255, 0, true), 0) << link.lastFailure();
    std::vector<std::uint8_t> read(70);
    EXPECT_EQ(link.readBlock(read.data(), 0x8800, 70, 255, 0, true), 0) << link.lastFailure();
    // The fake panel answers from its address pattern and not from what was written, so the read
    // is compared with the pattern.
    EXPECT_EQ(read, pattern(0x8800, 70));
    ASSERT_EQ(scrambled.requests().size(), 4u);
    EXPECT_EQ(scrambled.requests()[1].data, std::vector<std::uint8_t>(data.begin() + 66, data.end()));
}

// ---------------------------------------------------------------- blocks

TEST_F(PanelLinkTest, BlockOf200BytesGoesAsThreeFullFramesAndTwoBytesWithTheGauge) {
    ASSERT_EQ(link.open(port), 0);
    sink.attachGauge();
    std::vector<std::uint8_t> buffer(200);
    ASSERT_EQ(link.readBlock(buffer.data(), 0x1000, 200, 0, 0), 0);
    EXPECT_EQ(buffer, pattern(0x1000, 200));
    EXPECT_EQ(requestedLengths(), (std::vector<std::uint16_t>{66, 66, 66, 2}));
    const auto requests = panel.requests();
    EXPECT_EQ(requests[3].address, 0x1000u + 198);
    // Four frames give a range of 3: the gauge counts 1, 2, 3 and goes back to 0 when the block
    // ends. The block also detaches the gauge, so the next block starts without one.
    EXPECT_EQ(sink.gaugeRanges(), std::vector<int>{3});
    EXPECT_EQ(sink.gaugeValues(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(sink.gaugeAttached());
    EXPECT_GE(sink.pumpCount(), 3);
}

TEST_F(PanelLinkTest, WriteBlockSplitsTheDataAcrossFrames) {
    ASSERT_EQ(link.open(port), 0);
    std::vector<std::uint8_t> data(140);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(255 - i);
    ASSERT_EQ(link.writeBlock(data.data(), 0x20000, 140, 255, 0), 0);
    const auto requests = panel.requests();
    ASSERT_EQ(requests.size(), 3u);
    std::vector<std::uint8_t> received;
    // Each frame must start where the data received so far ends: 0x20000, then 0x20042 after 66
    // bytes and 0x20084 after 132, with 8 bytes left for the last frame.
    for (const auto& request : requests) {
        EXPECT_EQ(request.address, 0x20000u + received.size());
        received.insert(received.end(), request.data.begin(), request.data.end());
    }
    EXPECT_EQ(received, data);
}

TEST_F(PanelLinkTest, FrameSizeFollowsTheFlagsAndCloseResetsThem) {
    const struct {
        const char* name;
        bool releaseFlag;
        bool frames128;
        bool highSpeed;
        std::uint8_t bank;
        std::uint16_t expected;
    } cases[] = {
        {"default", false, false, false, 0, 66},
        {"release 3.0+ registers", true, false, false, 0, 100},
        {"release 3.0+ panel memory", true, false, false, 255, 100},
        {"release 3.0+ voice memory", true, false, false, 254, 100},
        {"release 3.0+ device class keeps 66", true, false, false, 0x46, 66},
        {"128-byte flag", false, true, false, 0x46, 128},
        {"128-byte flag beats the release flag", true, true, false, 0, 128},
        {"high speed, any bank", false, false, true, 0x46, 768},
        {"high speed beats everything", true, true, true, 0, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // High speed is set before open and the other two flags after it, because close resets
        // those two but not high speed. Setting it in each round also undoes the value of the
        // round before.
        link.setHighSpeed(c.highSpeed);
        ASSERT_EQ(link.open(port), 0);
        if (c.releaseFlag)
            link.setReleaseFlag();
        link.set128ByteFrames(c.frames128);
        EXPECT_EQ(link.frameSizeFor(c.bank), c.expected);

        // 1000 bytes exceed the largest frame of 768, so the first request of the block has the
        // full frame size in every case.
        std::vector<std::uint8_t> buffer(1000);
        const std::size_t before = panel.requests().size();
        ASSERT_EQ(link.readBlock(buffer.data(), 0, 1000, c.bank, 0), 0);
        EXPECT_EQ(panel.requests().at(before).length, c.expected);

        link.close();
        ASSERT_EQ(link.open(port), 0);
        EXPECT_EQ(link.frameSizeFor(c.bank), c.highSpeed ? 768 : 66)
            << "only the high-speed flag survives close";
        link.close();
    }
}

// ---------------------------------------------------------------- retries

TEST_F(PanelLinkTest, FailedFrameIsRetriedAfterDroppingAndReopeningThePort) {
    ASSERT_EQ(link.open(port), 0);
    // Two faults spoil the first two attempts and the third finds the script empty, so it succeeds
    // after two reopens.
    panel.script({Fault::BadChecksum, Fault::BadChecksum});
    std::array<std::uint8_t, 5> buffer{};
    ASSERT_EQ(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_EQ(panel.requests().size(), 3u);
    EXPECT_FALSE(link.errorFlag());
    EXPECT_TRUE(link.isOpen());
    // Three read pauses of 3 ms, and 20 ms before and after each of the two reopens.
    EXPECT_EQ(clock.totalSlept(), 3u * 3 + 2u * 40);
}

TEST_F(PanelLinkTest, TenFailedAttemptsFailTheBlockAndSetTheErrorFlag) {
    ASSERT_EQ(link.open(port), 0);
    // Ten faults match the default number of attempts exactly. One fewer would let the block
    // succeed, and one more would spoil the read that follows.
    panel.script(std::vector<Fault>(10, Fault::BadChecksum));
    std::array<std::uint8_t, 5> buffer{};
    EXPECT_NE(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_EQ(panel.requests().size(), 10u);
    EXPECT_TRUE(link.errorFlag());

    // The port was reopened after the last attempt too: the caller can go on.
    EXPECT_EQ(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_TRUE(link.errorFlag()) << "stays set until cleared";
    link.clearErrorFlag();
    EXPECT_FALSE(link.errorFlag());
}

TEST_F(PanelLinkTest, CallerRetriesApplyToTheNextFrameOnly) {
    ASSERT_EQ(link.open(port), 0);
    std::array<std::uint8_t, 5> buffer{};

    // The single attempt is spent on one frame, after which the count is back at its default. The
    // two faults scripted next would fail a block that still had one attempt, so they prove the
    // reset.
    link.setRetries(1);
    panel.script({Fault::BadChecksum});
    EXPECT_NE(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_EQ(panel.requests().size(), 1u);
    EXPECT_TRUE(link.errorFlag());
    EXPECT_EQ(link.retries(), PanelLink::defaultRetries);

    link.clearErrorFlag();
    panel.script({Fault::BadChecksum, Fault::BadChecksum});
    EXPECT_EQ(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0) << "ten attempts again";

    // Within one block, the second frame already has ten attempts.
    link.setRetries(1);
    // The first of two frames passes on its only attempt. The second, of 34 bytes, fails once and
    // can succeed only if it already has the default count again.
    panel.script({Fault::None, Fault::BadChecksum});
    std::vector<std::uint8_t> block(100);
    EXPECT_EQ(link.readBlock(block.data(), 0, 100, 0, 0), 0);
    EXPECT_FALSE(link.errorFlag());

    link.setRetries(0);
    EXPECT_EQ(link.retries(), 1) << "zero attempts would never send anything";
}

TEST_F(PanelLinkTest, ReopenThatFailsMakesTheRemainingAttemptsFailWithoutWaiting) {
    ASSERT_EQ(link.open(port), 0);
    // Removing the device path while the first request is handled leaves the open port working,
    // but the reopen after the bad answer no longer finds it.
    panel.onRequest([this](const FakePanel::Request&) { std::filesystem::remove(panel.devicePath()); });
    panel.script({Fault::BadChecksum});
    std::array<std::uint8_t, 5> buffer{};
    // This is real time, not the manual clock. A read of five bytes waits up to 1200 + 5 x 10 ms
    // for its answer, so a single attempt that waited in vain would already break the limit of one
    // second.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(link.readBlock(buffer.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(panel.requests().size(), 1u) << "the port was dropped, so later attempts never reach the line";
    EXPECT_TRUE(link.errorFlag());
    EXPECT_FALSE(link.openFailureText().empty());
}

TEST_F(PanelLinkTest, RetriesOfTheSlowLinkReopenItSlowly) {
    ASSERT_EQ(link.openSlow(port), 0);
    EXPECT_FALSE(link.isOpen()) << "the modem's link does not set the link open flag";
    // One fault forces a reopen in the middle of the block. If that went through open, the link
    // open flag would be set afterwards.
    panel.script({Fault::BadChecksum});
    const std::uint8_t data[] = {1};
    EXPECT_EQ(link.writeBlock(data, 0x10, 1, 0, 0), 0);
    EXPECT_FALSE(link.isOpen()) << "reopened by openSlow, not open";
}

// ---------------------------------------------------------------- extended read

TEST_F(PanelLinkTest, ExtendedReadAsksEightBytesMoreThanItKeepsInTwentyByteFrames) {
    ASSERT_EQ(link.open(port), 0);
    sink.attachGauge();
    // 45 bytes are kept as 20, 20 and 5, and each request asks for 8 more: 28, 28 and 13. The
    // addresses advance by the 20 bytes kept, not by the 28 asked, so neighbouring answers overlap
    // by 8 bytes.
    std::vector<std::uint8_t> buffer(45);
    ASSERT_EQ(link.readExtendedBlock(buffer.data(), 0x010200, 45, 7), 0) << link.lastFailure();

    const auto requests = panel.requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::uint32_t addresses[] = {0x010200, 0x010214, 0x010228};
    const std::uint16_t asked[] = {28, 28, 13};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].command, 0x30);
        EXPECT_EQ(requests[i].pageByte, 7) << "the device byte";
        EXPECT_EQ(requests[i].bankByte, currentBrand.brandPage + 6);
        EXPECT_EQ(requests[i].address, addresses[i]);
        EXPECT_EQ(requests[i].length, asked[i]);
    }
    // Each answer's first 8 bytes are dropped.
    for (std::size_t k = 0; k < 45; ++k) {
        // Byte k comes from frame k / 20, at offset k % 20 behind the eight dropped bytes. For k =
        // 25 that is frame 1 at 0x010214, offset 5: address 0x010214 + 8 + 5 = 0x010221.
        const std::uint32_t frameStart = addresses[k / 20];
        EXPECT_EQ(buffer[k], FakePanel::patternByte(frameStart + 8 + k % 20)) << k;
    }
    EXPECT_EQ(sink.gaugeRanges(), std::vector<int>{2});
    EXPECT_EQ(sink.gaugeValues(), (std::vector<int>{1, 2, 0}));
}

TEST_F(PanelLinkTest, ExtendedReadRetriesTenTimesThenSetsTheErrorFlag) {
    ASSERT_EQ(link.open(port), 0);
    panel.script({Fault::BadChecksum});
    std::vector<std::uint8_t> buffer(5);
    EXPECT_EQ(link.readExtendedBlock(buffer.data(), 0, 5, 1), 0);
    EXPECT_EQ(panel.requests().size(), 2u);

    link.setRetries(1); // does not apply: extended reads always have ten attempts
    panel.script(std::vector<Fault>(10, Fault::BadChecksum));
    EXPECT_EQ(link.readExtendedBlock(buffer.data(), 0, 5, 1), -1);
    // Two requests from the first block and ten from the second. Had the single retry applied, the
    // total would be 3.
    EXPECT_EQ(panel.requests().size(), 12u);
    EXPECT_TRUE(link.errorFlag());
}

// ---------------------------------------------------------------- command helpers

TEST_F(PanelLinkTest, CommandHelpersWriteTheirRegisters) {
    ASSERT_EQ(link.open(port), 0);
    // writeDeviceByte picks its register by class: 1108 for 65, 1038 for 70 and 1028 for 0x42. The
    // At variants keep their register whatever the class, which is why they are called here with
    // the opposite one. A request's 16-bit values go low byte first, so 0x1234 becomes 0x34, 0x12,
    // followed by the single byte.
    const struct {
        const char* name;
        // Wrapped in a function so that the frame is sent in the loop, after the request count was
        // taken, and not while the table is built.
        std::function<int()> call;
        std::uint8_t command, bankByte, pageByte;
        std::uint16_t address;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"sendCommand", [&] { return link.sendCommand(0x4007); }, 0x01, 0, 0, 0x4007, {0, 0}},
        {"device byte, class 65", [&] { return link.writeDeviceByte(9, 3, 65); }, 0x11, 65, 3, 1108, {9}},
        {"device byte, class 70", [&] { return link.writeDeviceByte(9, 3, 70); }, 0x11, 70, 3, 1038, {9}},
        {"device byte, other class",
         [&] { return link.writeDeviceByte(9, 4, 0x42); },
         0x11,
         0x42,
         4,
         1028,
         {9}},
        {"device byte at 1108", [&] { return link.writeDeviceByteAt1108(1, 0, 70); }, 0x11, 70, 0, 1108, {1}},
        {"device byte at 1038", [&] { return link.writeDeviceByteAt1038(1, 0, 65); }, 0x11, 65, 0, 1038, {1}},
        {"power supply request",
         [&] { return link.writeDeviceRequest(0x1234, 0xABCD, 0x7E, 74, 2); },
         0x11,
         74,
         2,
         1024,
         {0x34, 0x12, 0xCD, 0xAB, 0x7E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = panel.requests().size();
        EXPECT_EQ(c.call(), 0);
        const auto requests = panel.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.command, c.command);
        EXPECT_EQ(request.bankByte, c.bankByte) << "bank = class + 1, sent as bank - 1";
        EXPECT_EQ(request.pageByte, c.pageByte);
        EXPECT_EQ(request.address, c.address);
        EXPECT_EQ(request.data, c.data);
    }
}

TEST_F(PanelLinkTest, CommandHelpersReportFailureAsOne) {
    ASSERT_EQ(link.open(port), 0);
    // Class 75 is turned down before anything is sent, and the result is 1, not the -1 of a single
    // frame.
    EXPECT_EQ(link.writeDeviceRequest(1, 2, 3, 75, 0), 1) << "no request register for this class";
    EXPECT_TRUE(panel.requests().empty());
    // With the default attempts the one scripted fault would be retried and the command would
    // succeed.
    link.setRetries(1);
    panel.script({Fault::BadChecksum});
    EXPECT_EQ(link.sendCommand(0x4008), 1);
}

TEST(PanelLinkChecksum, SumsCountBytesFromStart) {
    const std::uint8_t bytes[] = {0xFF, 0x80, 0x80, 0x01, 0x07};
    // The arguments are the count and then the start. Three bytes from index 1 give 0x80 + 0x80 +
    // 0x01 = 0x101, kept as 0x01; all five give 0x207, kept as 0x07; a count of zero gives 0.
    EXPECT_EQ(PanelLink::checksum(bytes, 3, 1), 0x01);
    EXPECT_EQ(PanelLink::checksum(bytes, 5, 0), 0x07);
    EXPECT_EQ(PanelLink::checksum(bytes, 0, 2), 0x00);
}

// ---------------------------------------------------------------- LAN mode

// The far side of a LAN transport: answers every frame at once (reads with a
// wrong sum while failReads is set) and records each request as
// "read 8", "write 128" or "extended read 16".
class RecordingLine : public ByteStream {
  public:
    // The list belongs to the transport, so frames and reconnections end up in one sequence and
    // their order can be checked.
    explicit RecordingLine(std::vector<std::string>& calls) : calls_(calls) {}

    bool isOpen() const override { return true; }
    void close() override {}
    void discardInput() override {}
    // Decodes the request, logs it and prepares the whole answer in reply_, so the answer is there
    // before readFor is called. It reports all bytes as sent.
    long writeAll(const std::uint8_t* data, std::size_t count) override {
        const std::uint8_t key = currentBrand.linkKey;
        if (count >= 8 && data[0] == extendedReadCommand) { // extended reads go unscrambled on the LAN
            const std::uint8_t asked = data[6];
            calls_.push_back("extended read " + std::to_string(asked));
            answerWith(std::vector<std::uint8_t>(asked, 0), 0);
            return static_cast<long>(count);
        }
        // Other frames arrive XORed with the brand's key, so each header byte used is decoded
        // first. The length has its high byte in data[5] and its low byte in data[6]: 0x00 and
        // 0xC8 mean 200.
        const std::uint8_t command = data[0] ^ key;
        const auto length = static_cast<std::uint16_t>(((data[5] ^ key) << 8) | (data[6] ^ key));
        const bool write = command == 0x01 || command == 0x11;
        calls_.push_back((write ? "write " : "read ") + std::to_string(length));
        if (write) {
            std::uint8_t sum = 0;
            // The data starts behind the eight header bytes. Its sum, with the key put back on, is
            // the one-byte acknowledge the link waits for.
            for (std::size_t i = 8; i < count; ++i)
                sum = static_cast<std::uint8_t>(sum + (data[i] ^ key));
            reply_ = {static_cast<std::uint8_t>(sum ^ key)};
        } else {
            answerWith(std::vector<std::uint8_t>(length, 0x5A), key);
        }
        return static_cast<long>(count);
    }
    // Gives one answer per request: whatever does not fit in count is dropped, and a second read
    // without a new request returns 0.
    long readFor(std::uint8_t* destination, std::size_t count, unsigned) override {
        const std::size_t given = std::min(count, reply_.size());
        std::copy_n(reply_.begin(), given, destination);
        reply_.clear();
        return static_cast<long>(given);
    }
    bool hungUp() const override { return false; }
    std::string failureText() const override { return {}; }

    // Affects reads and extended reads, not the acknowledge of a write.
    bool failReads = false;

  private:
    static constexpr std::uint8_t extendedReadCommand = 0x30;

    void answerWith(std::vector<std::uint8_t> data, std::uint8_t key) {
        // Starting the sum at 1 makes it wrong by one whatever the data is. The sum is appended
        // before the key is applied, so it is XORed like the data; a key of 0 leaves the answer
        // plain.
        std::uint8_t sum = failReads ? 1 : 0;
        for (std::uint8_t byte : data)
            sum = static_cast<std::uint8_t>(sum + byte);
        data.push_back(sum);
        for (std::uint8_t& byte : data)
            byte ^= key;
        reply_ = std::move(data);
    }

    std::vector<std::string>& calls_;
    std::vector<std::uint8_t> reply_;
};

// Stands for the LAN connection: it logs open, close and reconnect, returns the results the test
// sets, and hands out a line that is open at any time. Its base gets the LAN rules, which decide
// the retries.
class RecordingLan : public LinkTransport {
  public:
    RecordingLan() : LinkTransport(lanTransportRules) {}

    int open(int) override { return calls.push_back("open"), openResult; }
    void close() override { calls.push_back("close"); }
    bool recover(RecoveryFor) override { return calls.push_back("reconnect"), reconnects; }
    ByteStream* stream() override { return &line; }
    const LinkError& openError() const override { return openFailure; }
    LinkTarget target(int) const override { return {}; }

    // Declared ahead of line, which keeps a reference to it.
    std::vector<std::string> calls;
    RecordingLine line{calls};
    int openResult = 0;
    bool reconnects = true;
    LinkError openFailure;
};

TEST_F(PanelLinkTest, LanModeHandsEveryOperationToTheLanTransport) {
    RecordingLan lan;
    link.setLanTransport(&lan);
    link.setLanMode(true);
    std::uint8_t buffer[8]{};

    // A failed open must return the transport's own code unchanged, and the link can be opened
    // again afterwards.
    lan.openResult = 5;
    EXPECT_EQ(link.open(port), 5) << "the LAN's own failure code";
    lan.openResult = 0;
    ASSERT_EQ(link.open(port), 0);
    link.set128ByteFrames(true);
    EXPECT_EQ(link.readFrame(buffer, 0, 8, 0, 0), 0);
    EXPECT_EQ(link.writeFrame(buffer, 0, 8, 0, 0), 0);
    lan.line.failReads = true;
    link.setRetries(1); // does not apply on the LAN: three attempts, reconnecting between them
    EXPECT_EQ(link.readBlock(buffer, 0, 8, 0, 0), LanLink::blockFailed);
    EXPECT_TRUE(link.errorFlag()) << "the error flag is shared with the LAN";
    lan.line.failReads = false;
    // 200 bytes in frames of 128 make two writes, of 128 and 72 bytes, so the gauge range is 1.
    // The same flag as on the serial port sets the frame size.
    std::vector<std::uint8_t> block(200);
    sink.attachGauge();
    EXPECT_EQ(link.writeBlock(block.data(), 0, 200, 0x46, 0), 0);
    EXPECT_EQ(sink.gaugeRanges(), std::vector<int>{1}) << "128-byte frames, the link's gauge";
    EXPECT_EQ(link.sendCommand(0x4007), 0);
    EXPECT_EQ(link.readExtendedBlock(buffer, 0, 8, 1), 0);
    link.close();
    // The two opens are the failed one and the good one. The failing block shows as three reads
    // with a reconnect between them and none after the last. The command writes its two zero bytes
    // as "write 2", and the extended read of 8 asks for 8 + 8 = 16.
    EXPECT_EQ(lan.calls, (std::vector<std::string>{"open", "open", "read 8", "write 8", "read 8", "reconnect",
                                                   "read 8", "reconnect", "read 8", "write 128", "write 72",
                                                   "write 2", "extended read 16", "close"}));
    EXPECT_TRUE(panel.requests().empty()) << "nothing went to the serial port";
}

TEST_F(PanelLinkTest, LanReconnectionThatFailsEndsTheBlockAtOnce) {
    RecordingLan lan;
    link.setLanTransport(&lan);
    link.setLanMode(true);
    ASSERT_EQ(link.open(port), 0);
    // The first read fails and so does the reconnection, so the second and third attempts are not
    // made. This differs from the serial link, which uses up its attempts when a reopen fails.
    lan.line.failReads = true;
    lan.reconnects = false;
    std::uint8_t buffer[8]{};
    EXPECT_EQ(link.readBlock(buffer, 0, 8, 0, 0), LanLink::blockFailed);
    EXPECT_EQ(lan.calls, (std::vector<std::string>{"open", "read 8", "reconnect"}));
    EXPECT_FALSE(link.errorFlag()) << "the attempts were not spent";
}

TEST_F(PanelLinkTest, LanModeWithoutTransportFailsClearly) {
    link.setLanMode(true);
    EXPECT_EQ(link.open(port), 1);
    EXPECT_EQ(link.openFailureText(), PanelLink::lanUnavailableText);
    std::uint8_t buffer[4]{};
    // The gauge is attached before a block that fails without sending a frame. It must be detached
    // on that path too.
    sink.attachGauge();
    EXPECT_NE(link.readBlock(buffer, 0, 4, 0, 0), 0);
    EXPECT_FALSE(sink.gaugeAttached()) << "the gauge is not left to a later block";
    EXPECT_NE(link.readFrame(buffer, 0, 4, 0, 0), 0);
    EXPECT_NE(link.readExtendedBlock(buffer, 0, 4, 0), 0);
    link.close();
}

} // namespace
