// The pieces the serial and the LAN link share: retries, frame sizes, the
// frame exchange over any byte stream, the error kinds and the trace.
#include "app/clock.h"
#include "images/brand_table.h"
#include "link/failure_report.h"
#include "link/frame_codec.h"
#include "link/frame_exchange.h"
#include "link/frame_plan.h"
#include "link/frame_retry.h"
#include "link/link_trace.h"
#include "link/panel_link.h"
#include "link/tcp_connection.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- retries

TEST(RetryFrame, SerialAndLanRulesRecoverAndGiveUpAsTheirTransportsDo) {
    // The two rule sets differ in two places. Serial recovers after the last attempt too and
    // carries on when a recovery fails, so three failing attempts give three recoveries either
    // way. The LAN leaves out the recovery after the last attempt, so three attempts give two, and
    // one failed recovery ends the run as RecoveryFailed.
    const struct {
        const char* name;
        RetryRules rules;
        std::uint8_t attempts;
        std::vector<bool> attemptResults; // in order; attempts beyond fail
        bool recoveryWorks;
        RetryOutcome outcome;
        int attemptsMade;
        int recoveries;
    } cases[] = {
        {"serial, first attempt", serialRetryRules, 10, {true}, true, RetryOutcome::Done, 1, 0},
        {"serial, third attempt", serialRetryRules, 10, {false, false, true}, true, RetryOutcome::Done, 3, 2},
        {"serial, all fail: reopened after the last too",
         serialRetryRules,
         3,
         {},
         true,
         RetryOutcome::AttemptsSpent,
         3,
         3},
        {"serial, reopen fails: the attempts go on",
         serialRetryRules,
         3,
         {},
         false,
         RetryOutcome::AttemptsSpent,
         3,
         3},
        {"serial, one attempt", serialRetryRules, 1, {}, true, RetryOutcome::AttemptsSpent, 1, 1},
        {"LAN, second attempt", lanRetryRules, 3, {false, true}, true, RetryOutcome::Done, 2, 1},
        {"LAN, all fail: no reconnection after the last",
         lanRetryRules,
         3,
         {},
         true,
         RetryOutcome::AttemptsSpent,
         3,
         2},
        {"LAN, reconnection fails: stop at once",
         lanRetryRules,
         3,
         {},
         false,
         RetryOutcome::RecoveryFailed,
         1,
         1},
        {"no attempts asked: one all the same",
         lanRetryRules,
         0,
         {},
         true,
         RetryOutcome::AttemptsSpent,
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int made = 0;
        int recoveries = 0;
        const RetryOutcome outcome = retryFrame(
            c.attempts, c.rules,
            [&] {
                // made is still the index of the current attempt here and is raised afterwards.
                // The size check comes first, so a used-up list gives false without an index past
                // its end: {false, true} gives false, true, then false.
                const bool result =
                    made < static_cast<int>(c.attemptResults.size()) && c.attemptResults[made];
                ++made;
                return result;
            },
            [&] {
                ++recoveries;
                return c.recoveryWorks;
            });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(made, c.attemptsMade);
        EXPECT_EQ(recoveries, c.recoveries);
    }
}

// ---------------------------------------------------------------- frame sizes

TEST(BlockFrameSize, LaterRulesOverrideEarlierOnesAndTheLanKnowsOnly128) {
    // On the serial line the release flag gives 100 bytes for banks 0, 254 and 255 but leaves 0x46
    // at 66. The 128-byte flag then replaces the 100 for bank 0, and high speed replaces 128 with
    // 768. The LAN rows ignore the release and high-speed flags and end at 66 or 128.
    const struct {
        FrameSizeRules rules;
        FrameSizeFlags flags;
        std::uint8_t bank;
        std::uint16_t size;
    } cases[] = {
        {serialFrameSizes, {}, 0, 66},
        {serialFrameSizes, {.releaseFlag = true}, 0, 100},
        {serialFrameSizes, {.releaseFlag = true}, 254, 100},
        {serialFrameSizes, {.releaseFlag = true}, 255, 100},
        {serialFrameSizes, {.releaseFlag = true}, 0x46, 66},
        {serialFrameSizes, {.releaseFlag = true, .use128ByteFrames = true}, 0, 128},
        {serialFrameSizes, {.use128ByteFrames = true, .highSpeed = true}, 0x46, 768},
        {lanFrameSizes, {.releaseFlag = true, .highSpeed = true}, 0, 66},
        {lanFrameSizes, {.use128ByteFrames = true, .highSpeed = true}, 255, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blockFrameSize(c.rules, c.flags, c.bank), c.size) << "bank " << int(c.bank);
}

// ---------------------------------------------------------------- frame exchange

// A byte stream that answers every request from a script and keeps what was written.
class ScriptedStream : public ByteStream {
  public:
    bool isOpen() const override { return open; }
    void close() override { open = false; }
    // Counts the call and leaves the script alone: the answer is queued before the request is
    // made, so emptying it here would drop what the test is about to read.
    void discardInput() override { ++discards; }
    long writeAll(const std::uint8_t* data, std::size_t count) override {
        written.emplace_back(data, data + count);
        return writable ? static_cast<long>(count) : -1;
    }
    // Hands over what the script still holds, up to count, and returns at once. A short count is
    // how a test plays a time-out: with 2 bytes scripted and 6 wanted it returns 2.
    long readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) override {
        lastTimeoutMs = timeoutMs;
        std::size_t given = 0;
        for (; given < count && !answer.empty(); ++given) {
            destination[given] = answer.front();
            answer.pop_front();
        }
        return static_cast<long>(given);
    }
    bool hungUp() const override { return hangsUp; }
    std::string failureText() const override { return "scripted failure"; }

    // The answer's bytes as the panel sends them: plain, then XORed with the link key.
    void answerWith(const std::vector<std::uint8_t>& plain) {
        // The exchange takes the key off again, so a sum in plain must be that of the plain bytes.
        // Bytes are appended, so any left over from an earlier answer would be read first.
        for (std::uint8_t byte : plain)
            answer.push_back(static_cast<std::uint8_t>(byte ^ currentBrand.linkKey));
    }

    bool open = true;
    bool writable = true;
    bool hangsUp = false;
    int discards = 0;
    unsigned lastTimeoutMs = 0;
    std::deque<std::uint8_t> answer;
    std::vector<std::vector<std::uint8_t>> written;
};

// Wires an exchange with the serial rules to the scripted stream. The exchange reports through
// trace and lastError, which the tests read after a call, so both are declared ahead of it and
// outlive it. The manual clock takes the pause before a read, and brand 1 supplies the key that
// answerWith applies.
class FrameExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installClock(&clock);
        selectBrand(1);
    }
    void TearDown() override { installClock(nullptr); }

    // The tests vary the stream and the length; the address, the bank and the absence of position
    // scramble stay fixed. destination has eight bytes, so length must not exceed 8.
    LinkErrorKind read(ByteStream* from, std::uint16_t length) {
        return exchange.read(from, destination.data(), 0x4005, length, 0, 0, false);
    }

    ManualClock clock;
    LinkTrace trace;
    LinkError lastError;
    FrameExchange exchange{serialFrameRules, trace, lastError};
    ScriptedStream stream;
    std::vector<std::uint8_t> destination = std::vector<std::uint8_t>(8, 0xEE);
};

TEST_F(FrameExchangeTest, ReadCopiesTheDataOnlyWhenTheSumMatches) {
    stream.answerWith({'0', '0', '7', '0', '4', byteSum(std::vector<std::uint8_t>{'0', '0', '7', '0', '4'})});
    ASSERT_EQ(read(&stream, 5), LinkErrorKind::None);
    EXPECT_EQ(std::string(destination.begin(), destination.begin() + 5), "00704");
    EXPECT_EQ(stream.discards, 1) << "stale input goes before the request";
    // The base time-out of 1200 ms plus 10 ms for each data byte: 1250 ms for five. The sum byte
    // is not counted.
    EXPECT_EQ(stream.lastTimeoutMs, 1200u + 10 * 5);
    EXPECT_EQ(clock.totalSlept(), 3u);
    EXPECT_FALSE(lastError);

    destination.assign(8, 0xEE);
    // The data adds up to 15 but the sum byte says 0. The destination must keep its 0xEE bytes, so
    // the sum has to be checked before anything is copied there.
    stream.answerWith({1, 2, 3, 4, 5, 0});
    EXPECT_EQ(read(&stream, 5), LinkErrorKind::BadSum);
    EXPECT_EQ(destination, std::vector<std::uint8_t>(8, 0xEE));
    EXPECT_EQ(lastError.kind, LinkErrorKind::BadSum);
}

TEST_F(FrameExchangeTest, FailuresSayWhatHappened) {
    EXPECT_EQ(read(nullptr, 5), LinkErrorKind::NotOpen);
    stream.open = false;
    EXPECT_EQ(read(&stream, 5), LinkErrorKind::NotOpen);
    stream.open = true;

    // Five data bytes and the sum make six. Two arrive, and the reason must name both numbers and
    // the time-out of 1200 + 5 x 10 ms.
    stream.answerWith({1, 2});
    EXPECT_EQ(read(&stream, 5), LinkErrorKind::NoAnswer);
    EXPECT_NE(lastError.reason.find("answer of 2 of 6 bytes within 1250 ms"), std::string::npos)
        << lastError.reason;

    // The read above consumed both scripted bytes, so nothing is left to answer with and the
    // hang-up decides the error kind.
    stream.hangsUp = true;
    EXPECT_EQ(read(&stream, 5), LinkErrorKind::HungUp);
    stream.hangsUp = false;

    stream.writable = false;
    EXPECT_EQ(read(&stream, 5), LinkErrorKind::SendFailed);
    stream.writable = true;

    // A write is acknowledged with the sum of its data: 1 + 2 + 3 = 6. The 7 is therefore refused
    // and the 6 accepted.
    const std::uint8_t data[3] = {1, 2, 3};
    stream.answerWith({7});
    EXPECT_EQ(exchange.write(&stream, data, 0x0454, 3, 0x46, 2, false), LinkErrorKind::BadSum);
    stream.answerWith({6});
    EXPECT_EQ(exchange.write(&stream, data, 0x0454, 3, 0x46, 2, false), LinkErrorKind::None);
    EXPECT_EQ(stream.lastTimeoutMs, 1200u) << "a write's acknowledge has the base time-out";
}

TEST_F(FrameExchangeTest, TheLanRulesSendExtendedReadsUnscrambledWithAFixedBankByte) {
    FrameExchange lan{lanFrameRules, trace, lastError};
    // Two bytes are wanted and eight more come in front of them, ten in all, then the sum: 10 x
    // 0x11 = 0xAA. The answer is put in the queue directly because answerWith would XOR it with
    // the key.
    std::vector<std::uint8_t> answer(8 + 2, 0x11);
    answer.push_back(byteSum(answer));
    stream.answer.assign(answer.begin(), answer.end());
    ASSERT_EQ(lan.readExtended(&stream, destination.data(), 0x010203, 2, 7), LinkErrorKind::None);
    // The header asks for ten bytes with a bank byte of 0 and must go out exactly as built,
    // without the key.
    const FrameHeader header = buildExtendedReadHeader(0x010203, 10, 7, 0);
    EXPECT_EQ(stream.written.at(0), std::vector<std::uint8_t>(header.begin(), header.end()));
    // The base is 5000 ms here, and the 10 ms count for all ten bytes asked, not just the two
    // kept: 5100 ms.
    EXPECT_EQ(stream.lastTimeoutMs, 5000u + 10 * 10);
    EXPECT_EQ(destination[0], 0x11);
}

// ---------------------------------------------------------------- trace

TEST_F(FrameExchangeTest, TheTraceKeepsTheLastFramesAndNamesTheLastFailure) {
    // The failure goes in first. The capacity + 5 reads after it succeed, as data 9 has the sum 9,
    // and they are enough to push it out.
    stream.answerWith({1, 2, 3, 4, 5, 0});
    read(&stream, 5);
    for (std::size_t i = 0; i < LinkTrace::capacity + 5; ++i) {
        stream.answerWith({9, 9});
        exchange.read(&stream, destination.data(), 0x1000, 1, 0, 0, false);
    }
    EXPECT_EQ(trace.entries().size(), LinkTrace::capacity);
    EXPECT_EQ(trace.lastFailure(), nullptr) << "the failed read has left the trace";

    stream.answerWith({1});
    read(&stream, 5);
    const TraceEntry* failure = trace.lastFailure();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->address, 0x4005u);
    EXPECT_EQ(failure->length, 5);
    EXPECT_EQ(failure->result, LinkErrorKind::NoAnswer);
    const std::string line = describe(*failure);
    EXPECT_NE(line.find("read bank 0 address 0x004005, 5 bytes: no answer (answer of 1 of 6 bytes"),
              std::string::npos)
        << line;
}

// ---------------------------------------------------------------- connections

// A loopback port that nobody listens on: bound, then given back.
int freedLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The address is zeroed, so its port is 0 and bind lets the system pick a free one;
    // getsockname then fetches the number. The socket is closed without ever listening, so a
    // connection to that port finds nobody to accept it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

TEST(TcpConnectFailure, TellsAnUnknownHostFromARefusal) {
    TcpConnection connection;
    // The .invalid top-level domain is reserved and does not resolve, so the look-up fails before
    // any connection is tried.
    EXPECT_FALSE(connection.connect("no-such-host.invalid", 5000, 1000));
    EXPECT_EQ(connection.connectFailure(), LinkErrorKind::UnknownHost);
    EXPECT_FALSE(connection.connect("127.0.0.1", freedLoopbackPort(), 1000));
    EXPECT_EQ(connection.connectFailure(), LinkErrorKind::Refused) << connection.lastError();
    EXPECT_FALSE(connection.connect("localhost", freedLoopbackPort(), 3000))
        << "a name is looked up, then refused";
    EXPECT_EQ(connection.connectFailure(), LinkErrorKind::Refused) << connection.lastError();
}

} // namespace

namespace {

TEST(FailureReport, OneLineForEachFailedExchangeBehindACommunicationBox) {
    EXPECT_TRUE(isCommunicationFailureText(MessageCatalogue::text(77)));
    EXPECT_TRUE(isCommunicationFailureText(MessageCatalogue::text(58)));
    EXPECT_FALSE(isCommunicationFailureText(MessageCatalogue::text(90)));

    ManualClock clock;
    installClock(&clock);
    // The link is never opened, so both frames below fail without a panel and must still be
    // recorded for failedExchangeLine.
    PanelLink link;
    EXPECT_EQ(failedExchangeLine(link), "") << "nothing failed yet";
    std::uint8_t buffer[5]{};
    link.readFrame(buffer, 0x4005, 5, 0, 0);
    const std::string line = failedExchangeLine(link);
    EXPECT_NE(line.find("read bank 0 address 0x004005, 5 bytes: not connected"), std::string::npos) << line;
    EXPECT_EQ(failedExchangeLine(link), "") << "each failure once";
    clock.advance(5);
    link.writeFrame(buffer, 0x4007, 2, 0, 0);
    EXPECT_NE(failedExchangeLine(link).find("write bank 0 address 0x004007"), std::string::npos);
    installClock(nullptr);
}

} // namespace
