/*
 * Logs in to a simulated LAN board that refuses plain frames until it is unlocked, and checks what
 * the link and the board each hold afterwards. startNewerBoard puts up the board, link.open or
 * lan.openWithLogin runs the plain probe and, if that is refused, the login, and the board's
 * counters tell what reached it. Link and board keep separate unlock states and separate clocks,
 * so several tests check or advance both.
 */
#include "lan_fixture.h"

#include <chrono>
#include <thread>

namespace {

TEST_F(LanTest, LoginUnlocksTheNewerBoardAndTheFirstBlockSucceedsOnItsSecondAttempt) {
    startNewerBoard();
    ASSERT_EQ(link.open(1), 0);
    EXPECT_TRUE(lan.unlocked());
    EXPECT_TRUE(board->unlocked());
    EXPECT_FALSE(lan.isConnected());
    const sim::net::BoardCounters afterLogin = board->counters();
    EXPECT_EQ(afterLogin.loginProbes, 1);
    EXPECT_EQ(afterLogin.unlocks, 1);
    // The plain probe went unanswered on each of its three attempts.
    EXPECT_EQ(afterLogin.plainFramesRefused, 3);
    EXPECT_FALSE(link.errorFlag());

    // The login has already slept on this clock, so the pauses of the block are taken as a
    // difference: 3 + 1000 + 3 = 1006 ms.
    const std::uint64_t sleptBefore = clock.totalSlept();
    EXPECT_EQ(readModelCode(), "00704");
    // No connection: the first attempt fails at once, the second follows a 1 s pause.
    EXPECT_EQ(clock.totalSlept() - sleptBefore, 3u + 1000u + 3u);
    EXPECT_EQ(board->counters().connections, afterLogin.connections + 1);
    EXPECT_TRUE(sink.questions().empty());
    EXPECT_TRUE(sink.fullLog().empty());
}

TEST_F(LanTest, LoginWaitsTenSecondsForTheBoardToSwitchOver) {
    startNewerBoard();
    ASSERT_EQ(lan.openWithLogin(host, userName, password, board->port()), 0);
    // Two reconnections of the plain probe, then the switch-over.
    EXPECT_EQ(clock.totalSlept(), 3u * 3 + 2 * 1000u + 10'000u);
    EXPECT_EQ(lan.greeting(), "");
}

TEST_F(LanTest, AnAlreadyUnlockedBoardIsNotLoggedInAgain) {
    startNewerBoard(true);
    ASSERT_EQ(lan.openWithLogin(host, userName, password, board->port()), 0);
    EXPECT_TRUE(lan.unlocked());
    EXPECT_EQ(board->counters().loginProbes, 0);
    EXPECT_EQ(board->counters().connections, 1);
}

// The board gets the fixture's password and the login gets the one of the case, so the first case
// fails on the password typed and the second on the value the board sends back.
TEST_F(LanTest, ALoginWhoseProbeDoesNotMatchFails) {
    const struct {
        const char* name;
        std::string password;
        std::uint8_t boardProbeAnswer;
    } cases[] = {
        {"wrong password", "zimu", device_secrets::loginProbeAnswer},
        {"board answers another probe value", "zimt", 0x6C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::net::BoardConfig config;
        config.kind = sim::net::BoardKind::Newer;
        config.userName = userName;
        config.password = password;
        config.probeAnswer = c.boardProbeAnswer;
        startBoard(config);
        EXPECT_EQ(lan.openWithLogin(host, userName, c.password, board->port()), LanLink::loginFailed);
        EXPECT_FALSE(lan.unlocked());
        EXPECT_FALSE(board->unlocked());
        EXPECT_EQ(board->counters().unlocks, 0);
        EXPECT_EQ(lan.lastFailure().find(c.password), std::string::npos);
    }
}

TEST_F(LanTest, NoBoardFailsTheLogin) {
    int closedPort = 0;
    {
        // The board takes a port and gives it up at the end of this block, which leaves a number
        // nobody listens on.
        sim::net::NetworkBoard gone(panel, {});
        closedPort = gone.port();
    }
    EXPECT_EQ(lan.openWithLogin(host, userName, password, closedPort), LanLink::loginFailed);
}

TEST_F(LanTest, TheUnlockIsForgottenAfter600SecondsAndTheNextOpenLogsInAgain) {
    startNewerBoard();
    ASSERT_EQ(link.open(1), 0);
    ASSERT_TRUE(lan.unlocked());

    // An open while unlocked refreshes the unlock time.
    clock.advance(500'000);
    // Restarts the 600 s. Without this open the unlock would be 1,100 s old at the first
    // expireUnlock below and already gone. An age of exactly 600,000 ms still counts as unlocked,
    // one more does not.
    ASSERT_EQ(link.open(1), 0);
    link.close();
    clock.advance(600'000);
    lan.expireUnlock();
    EXPECT_TRUE(lan.unlocked());
    clock.advance(1);
    lan.expireUnlock();
    EXPECT_FALSE(lan.unlocked());

    // The board times its own unlock, so its clock has to move as well. The totals of 2 below also
    // show that the open in the middle did not log in.
    board->advanceClock(1'200'000);
    ASSERT_EQ(link.open(1), 0);
    EXPECT_EQ(board->counters().loginProbes, 2);
    EXPECT_EQ(board->counters().unlocks, 2);
    EXPECT_EQ(readModelCode(), "00704");
}

TEST_F(LanTest, TheUnlockedBoardNeverGetsThePasswordInClear) {
    startNewerBoard();
    ASSERT_EQ(link.open(1), 0);
    // The LAN dialog's "Ok" or "Test" puts the password into the greeting again.
    lan.setBoard(host, board->port(), password);
    ASSERT_EQ(link.open(1), 0);
    EXPECT_EQ(readModelCode(), "00704");
    const std::vector<std::uint8_t> plainStart{0x00, 0x00, 0x00, 0x40, 0x05, 0x00, 0x05, 0x4A};
    EXPECT_EQ(firstHeaderOf(board->transcripts().size() - 1), plainStart);
}

TEST_F(LanTest, RebootAtExitRestartsTheBoardThroughTheNextPort) {
    startNewerBoard();
    ASSERT_EQ(link.open(1), 0);
    link.close();
    ASSERT_EQ(lan.rebootBoard(host, board->port()), 0);
    EXPECT_FALSE(lan.unlocked());
    // The restart reaches the board a moment later on its own connection.
    for (int wait = 0; wait < 100 && board->counters().reboots == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above ends on the reboot or after 100 waits of 20 ms, 2 s of real time, so this
    // check tells which it was.
    EXPECT_EQ(board->counters().reboots, 1);
    EXPECT_FALSE(board->unlocked());
}

TEST_F(LanTest, RebootFailsWhenTheBoardDoesNotAnswerThePlainProtocol) {
    startNewerBoard();
    // No login came first, so the board is still locked and the reboot request fails before
    // anything restarts.
    EXPECT_EQ(lan.rebootBoard(host, board->port()), 1);
    EXPECT_EQ(board->counters().reboots, 0);
}

} // namespace
