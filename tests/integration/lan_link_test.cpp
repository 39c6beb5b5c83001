/*
 * Checks what the LAN transport puts on the wire and how it meets failures: greeting, refused and
 * silent connections, header layout, retries, frame sizes and raw bytes. A typical test starts the
 * fixture's board, plants memory or faults, opens the link and transfers data, then compares the
 * result with the board's transcript and counters or with the time slept on the manual clock.
 * Faults belong to one board, so they are planted after it starts. Block calls retry over a new
 * connection; single-frame calls do not.
 */
#include "lan_fixture.h"

#include "sim/fault.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <numeric>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

TEST_F(LanTest, GreetingGoesOutUpToItsFirstSpaceAndAtMost16Characters) {
    const struct {
        const char* name;
        std::string greeting;
        std::string sent;
    } cases[] = {
        {"space", "pass word", "pass"},
        {"twenty characters", "abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The board expects the shortened greeting while the transport is then given the full one,
        // so the cutting has to happen on the sending side: "pass word" goes out as "pass", and
        // twenty letters as the first 16.
        startOlderBoard(c.sent);
        lan.setBoard(host, board->port(), c.greeting);
        // The manual clock keeps adding up from row to row, so each row looks at the difference.
        const std::uint64_t sleptBefore = clock.totalSlept();
        ASSERT_EQ(link.open(1), 0);
        // Only a sent greeting is followed by the 100 ms pause.
        EXPECT_EQ(clock.totalSlept() - sleptBefore, c.sent.empty() ? 0u : 100u);
        EXPECT_EQ(readModelCode(), "00704");
        link.close();

        const Bytes received = board->transcripts().at(0);
        ASSERT_GE(received.size(), c.sent.size() + 8);
        EXPECT_EQ(Bytes(received.begin(), received.begin() + c.sent.size()), textBytes(c.sent));
        // The last byte is the sum of the seven before it: 0x40 + 0x05 + 0x05 = 0x4A. Counting
        // from 0, bytes 3 and 4 hold the address 0x4005 and bytes 5 and 6 the length 5.
        EXPECT_EQ(firstHeaderOf(0, c.sent.size()), (Bytes{0x00, 0x00, 0x00, 0x40, 0x05, 0x00, 0x05, 0x4A}));
        EXPECT_EQ(board->counters().greetingsRefused, 0);
    }
}

TEST_F(LanTest, OpeningWhileConnectedClosesTheOldConnectionAndWaitsHalfASecond) {
    startOlderBoard();
    ASSERT_EQ(link.open(1), 0);
    EXPECT_EQ(clock.totalSlept(), 0u);
    ASSERT_EQ(link.open(1), 0);
    // The first opening slept for nothing, so all 500 ms belong to the second one, which found a
    // connection to close.
    EXPECT_EQ(clock.totalSlept(), 500u);
    EXPECT_EQ(readModelCode(), "00704");
    EXPECT_EQ(board->counters().connections, 2);
}

TEST_F(LanTest, ConnectionRefusedGivesResult5) {
    int closedPort = 0;
    {
        // A board that starts and stops at once yields a port number that nobody listens on any
        // more, so the connection is refused.
        sim::net::NetworkBoard gone(panel, {});
        closedPort = gone.port();
    }
    EXPECT_EQ(lan.open(host, "", closedPort), LanLink::connectFailed);
    // Names under .invalid are reserved and do not resolve. A failed lookup gives the same result
    // as a refused connection.
    EXPECT_EQ(lan.open("no-such-host.invalid", "", closedPort), LanLink::connectFailed);
    EXPECT_FALSE(lan.lastFailure().empty());
    lan.setBoard(host, closedPort, "");
    EXPECT_NE(link.open(1), 0);
    // The open failure box can say why.
    EXPECT_NE(link.openFailureText().find("Connection refused"), std::string::npos) << link.openFailureText();
}

// A listening socket whose one-place queue is already taken: the next
// connection attempt is never answered.
class UnansweringPort {
  public:
    UnansweringPort() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // The zeroed structure asks for port 0, which lets the system pick a free port;
        // getsockname then reads the choice back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Takes the one place in the queue. Nothing calls accept, and the connection is a member
        // so that the place stays taken for as long as the object lives.
        queued_.connect("127.0.0.1", port_, 1000);
    }
    ~UnansweringPort() { ::close(listener_); }
    int port() const { return port_; }

  private:
    int listener_;
    int port_ = 0;
    TcpConnection queued_;
};

TEST_F(LanTest, AConnectionNobodyAnswersGivesUpInsteadOfHangingTheWindow) {
    const UnansweringPort silent;
    EXPECT_EQ(lan.open(host, "", silent.port()), LanLink::connectFailed);
    // A refused connection gives the same result code, so the text is what tells the two apart.
    EXPECT_NE(lan.lastFailure().find("timed out"), std::string::npos) << lan.lastFailure();
}

TEST_F(LanTest, HeadersCarryPageAndBankAsTheSerialFrames) {
    startOlderBoard();
    panel.setMemory(255, 0, 0x12345, {1, 2, 3, 4});
    panel.setMemory(254, 0, 0x0A0B0C, {5, 6});
    panel.setMemory(5, 3, 0x0404, {7});
    // Banks 255 and 254 are asked with page 9 although the memory was set on page 0, because their
    // header carries no page: byte 1 holds the top of the address, 0x01 for 0x12345. For bank 5
    // the same byte holds the page, 3.
    const struct {
        std::uint8_t bank;
        std::uint8_t page;
        std::uint32_t address;
        std::uint16_t length;
        Bytes data;
        Bytes header;
    } cases[] = {
        {255, 9, 0x12345, 4, {1, 2, 3, 4}, {0x00, 0x01, 0x01, 0x23, 0x45, 0x00, 0x04, 0x6E}},
        {254, 9, 0x0A0B0C, 2, {5, 6}, {0x00, 0x0A, 0x02, 0x0B, 0x0C, 0x00, 0x02, 0x25}},
        {5, 3, 0x0404, 1, {7}, {0x10, 0x03, 0x04, 0x04, 0x04, 0x00, 0x01, 0x20}},
    };
    // Each row opens one more connection to the same board, so this index picks that row's
    // transcript.
    std::size_t connection = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bank));
        ASSERT_EQ(link.open(1), 0);
        Bytes data(c.length);
        EXPECT_EQ(link.readBlock(data.data(), c.address, c.length, c.bank, c.page), 0);
        EXPECT_EQ(data, c.data);
        link.close();
        EXPECT_EQ(firstHeaderOf(connection++), c.header);
    }
}

TEST_F(LanTest, AWrongChecksumIsRetriedAfterAReconnection) {
    startOlderBoard();
    board->addFault({sim::FaultKind::BadChecksum, 1});
    ASSERT_EQ(link.open(1), 0);
    EXPECT_EQ(readModelCode(), "00704");
    EXPECT_EQ(board->counters().connections, 2);
    // One failed and one good attempt at 3 ms each, with 1000 ms for the reconnection between
    // them: 1006 ms.
    EXPECT_EQ(clock.totalSlept(), 3u + 1000u + 3u);
    EXPECT_FALSE(link.errorFlag());
}

TEST_F(LanTest, ThreeWrongAnswersSetTheErrorFlagAndFailTheBlock) {
    const struct {
        const char* name;
        sim::FaultKind fault;
    } cases[] = {
        {"wrong checksum", sim::FaultKind::BadChecksum},
        {"board hangs up", sim::FaultKind::HangUp},
        {"short answer", sim::FaultKind::ShortReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link outlives the rows and each row ends with the flag set, so the next one must
        // clear it first.
        link.clearErrorFlag();
        startOlderBoard();
        // The fault begins with the first frame and lasts for three, as many as the block has
        // attempts. The opening and two reconnections give the three connections counted below.
        board->addFault({c.fault, 1, 3});
        ASSERT_EQ(link.open(1), 0);
        Bytes destination(5, 0xEE);
        EXPECT_EQ(link.readBlock(destination.data(), 0x4005, 5, 0, 0), LanLink::blockFailed);
        // The filler is still there, so a failed block leaves the caller's buffer as it was.
        EXPECT_EQ(destination, Bytes(5, 0xEE));
        EXPECT_TRUE(link.errorFlag());
        EXPECT_EQ(board->counters().connections, 3);
        link.close();
    }
}

TEST_F(LanTest, AWrongAcknowledgeIsRetriedLikeARead) {
    startOlderBoard();
    board->addFault({sim::FaultKind::BadChecksum, 1});
    ASSERT_EQ(link.open(1), 0);
    const Bytes data{9, 8, 7};
    // The fault spoils the acknowledge, so the block is sent again over a new connection.
    // Repeating the same bytes at the same address leaves the memory as intended.
    EXPECT_EQ(link.writeBlock(data.data(), 0x100, 3, 255, 0), 0);
    EXPECT_EQ(board->counters().connections, 2);
    EXPECT_EQ(panel.memory(255, 0, 0x100, 3), data);
}

TEST_F(LanTest, BlocksUse66ByteFramesOr128WhileTheFlagIsSet) {
    // 200 bytes are 3 * 66 + 2 or 128 + 72. The gauge range counts the full frames, 200 / 66 = 3
    // and 200 / 128 = 1, so the short last frame adds no step before the gauge returns to 0.
    const struct {
        const char* name;
        bool large;
        std::vector<std::size_t> frames;
        std::vector<int> ranges;
        std::vector<int> gauge;
    } cases[] = {
        {"66-byte frames", false, {66, 66, 66, 2}, {3}, {1, 2, 3, 0}},
        {"128-byte frames", true, {128, 72}, {1}, {1, 0}},
    };
    Bytes data(200);
    std::iota(data.begin(), data.end(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSink gaugeSink;
        link.setProgressSink(&gaugeSink);
        startOlderBoard();
        // The panel's list of writes goes on growing across boards; this marks where the row's own
        // writes begin.
        const std::size_t writesBefore = panel.writes().size();
        ASSERT_EQ(link.open(1), 0);
        link.set128ByteFrames(c.large);
        gaugeSink.attachGauge();
        ASSERT_EQ(link.writeBlock(data.data(), 0x2000, 200, 255, 0), 0);
        EXPECT_EQ(gaugeSink.gaugeRanges(), c.ranges);
        EXPECT_EQ(gaugeSink.gaugeValues(), c.gauge);
        EXPECT_FALSE(gaugeSink.gaugeAttached());
        // The write detached the gauge when it finished, so it is attached again for the read.
        gaugeSink.attachGauge();
        Bytes readBack(200);
        ASSERT_EQ(link.readBlock(readBack.data(), 0x2000, 200, 255, 0), 0);
        EXPECT_EQ(readBack, data);
        link.close();

        std::vector<std::size_t> written;
        const auto writes = board->withPanel([](sim::Panel& p) { return p.writes(); });
        for (std::size_t i = writesBefore; i < writes.size(); ++i)
            written.push_back(writes[i].data.size());
        EXPECT_EQ(written, c.frames);
    }
}

TEST_F(LanTest, SingleFramesAreNotRetried) {
    startOlderBoard();
    board->addFault({sim::FaultKind::BadChecksum, 1});
    ASSERT_EQ(link.open(1), 0);
    Bytes code(5, 0xEE);
    EXPECT_EQ(link.readFrame(code.data(), 0x4005, 5, 0, 0), -1);
    EXPECT_EQ(code, Bytes(5, 0xEE));
    // The same connection serves this second read: the bad frame gave -1 without a reconnection
    // and without setting the error flag.
    EXPECT_EQ(link.readFrame(code.data(), 0x4005, 5, 0, 0), 0);
    EXPECT_EQ(code, textBytes("00704"));
    const Bytes data{1};
    EXPECT_EQ(link.writeFrame(data.data(), 0x10, 1, 255, 0), 0);
    EXPECT_EQ(board->counters().connections, 1);
    EXPECT_FALSE(link.errorFlag());
}

TEST_F(LanTest, ExtendedReadsGoUnscrambledIn20ByteFrames) {
    startOlderBoard();
    Bytes stored(45);
    std::iota(stored.begin(), stored.end(), 100);
    // The frame names the class as 0x06; the board puts the panel's brand page in front of it.
    panel.setMemory(panel.brandPage() + 7, 2, 0x0C, stored);
    ASSERT_EQ(link.open(1), 0);
    Bytes data(45);
    // 45 bytes travel as 20 + 20 + 5, and each request asks for 8 more than it keeps, hence 28, 28
    // and 13. Three headers of 8 bytes make the 24 received.
    ASSERT_EQ(link.readExtendedBlock(data.data(), 0x0C, 45, 2), 0);
    EXPECT_EQ(data, stored);
    const Bytes received = board->transcripts().at(0);
    ASSERT_EQ(received.size(), 24u);
    // 28, 28 and 13 bytes asked at consecutive addresses, device byte and 0x06 as they are.
    EXPECT_EQ(Bytes(received.begin(), received.begin() + 8),
              (Bytes{0x30, 2, 0x06, 0x00, 0x0C, 0x00, 28, 0x60}));
    // The second header's address moves on by the 20 bytes kept, not by the 28 asked for.
    EXPECT_EQ(received[8 + 4], 0x0C + 20);
    EXPECT_EQ(received[16 + 6], 13);
}

TEST_F(LanTest, RawBytesAndCountedReceive) {
    startOlderBoard();
    ASSERT_EQ(lan.open(host, "", board->port()), 0);
    Bytes request{0x00, 0x00, 0x00, 0x40, 0x05, 0x00, 0x05, 0x4A};
    // sendRaw passes the bytes on as they are, so the test scrambles the header itself. It is the
    // same request that readModelCode causes.
    for (std::uint8_t& byte : request)
        byte ^= currentBrand.linkKey;
    ASSERT_EQ(lan.sendRaw(request.data(), request.size()), 8);
    Bytes answer(6);
    EXPECT_EQ(lan.receive(answer.data(), 6, 2'000'000), 6);
    // Nothing more comes: the wait expires.
    EXPECT_EQ(lan.receive(answer.data(), 1, 100'000), -1);
    // The board hangs up on the next frame: what came so far is returned.
    board->addFault({sim::FaultKind::HangUp, 2});
    ASSERT_EQ(lan.sendRaw(request.data(), request.size()), 8);
    // Here 0 means that the board hung up before any byte came, while an expired wait gave -1
    // above.
    EXPECT_EQ(lan.receive(answer.data(), 6, 2'000'000), 0);
    lan.close();
    EXPECT_EQ(lan.sendRaw(request.data(), request.size()), -1);
}

} // namespace
