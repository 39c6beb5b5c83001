// The voice board update over the LAN link behind a newer network board
// that this program has unlocked: the board wants a fresh connection now
// and then, counted differently by the format and by the writing.
#include "voice_harness.h"

#include "devices/voice_update.h"
#include "images/brand_table.h"
#include "images/catalogue.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "sim/net/network_board.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace voice_test;
namespace expected = voice_expected;

// Runs the update against a simulated network board over the program's shared lanLink(), whose
// state outlives a test. SetUp installs the test's clock and link, run() gives the LAN link the
// board's port and login, and TearDown has to undo this for the tests that follow. Answers must be
// queued before run(), which returns only when runVoiceUpdate does.
class VoiceLanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installClock(&clock);
        installPanelLink(&link);
        MessageCatalogue::select(MessageCatalogue::English);
        selectBrand(1);
        link.setLanMode(true);
        link.setLanTransport(&lanLink());
        link.setProgressSink(&sink);
    }
    void TearDown() override {
        // The network board was built on *panel, so it goes first, while the panel still exists.
        board.reset();
        // The program's LAN link forgets this board and its unlock.
        clock.advance(2 * LanLink::unlockLifetimeMs);
        lanLink().expireUnlock();
        lanLink().setLoginNeeded(false);
        lanLink().setBoard("", 0, "");
        installPanelLink(nullptr);
        installClock(nullptr);
    }

    void run(const Board& voiceBoard, const std::string& stopAfter = "") {
        panel = std::make_unique<sim::Panel>(sim::Scenario::fromJson(scenarioJson(voiceBoard)));
        sim::net::BoardConfig config;
        config.kind = sim::net::BoardKind::Newer;
        config.unlocked = true;
        board = std::make_unique<sim::net::NetworkBoard>(*panel, config);
        LanLink& lan = lanLink();
        lan.setLoginNeeded(true);
        // The port comes from the board object, so the link can be pointed at it only after the
        // board is built.
        lan.setBoard("127.0.0.1", board->port(), "");
        lan.setUserName(config.userName);
        lan.setPassword(config.password);
        if (!stopAfter.empty())
            sink.stopWhenLogged(stopAfter, context);
        runVoiceUpdate(sink, context);
    }

    // The messages whose data or entry write opened a connection of the board, in order.
    std::vector<int> messagesOpeningConnections(const std::map<std::uint32_t, int>& messageAt) {
        std::vector<int> found;
        for (const std::vector<std::uint8_t>& transcript : board->transcripts()) {
            // Only the first eight bytes of each connection count, once the XOR with linkKey is
            // undone; a shorter transcript cannot hold them.
            if (transcript.size() < 8)
                continue;
            std::uint8_t header[8];
            for (int i = 0; i < 8; ++i)
                header[i] = transcript[static_cast<std::size_t>(i)] ^ currentBrand.linkKey;
            // The address is split around byte 2, with the high byte in 1, the middle in 3 and the
            // low in 4: 5000 (0x001388) arrives as 00, 13 and 88.
            const std::uint32_t address = header[1] << 16 | header[3] << 8 | header[4];
            const auto message = messageAt.find(address);
            if (header[0] == 0x01 && header[2] == 2 && message != messageAt.end())
                found.push_back(message->second);
        }
        return found;
    }

    ManualClock clock;
    StoppingSink sink;
    ProcedureContext context;
    PanelLink link;
    std::unique_ptr<sim::Panel> panel;
    std::unique_ptr<sim::net::NetworkBoard> board;
};

TEST_F(VoiceLanTest, FormattingReopensBeforeMessages1_21_41) {
    sink.answer(Answer::Yes);
    // The stop at the line for 62 lets the run pass the opening at 61, the fourth in steps of 20,
    // without going through all the messages. Openings are recognised here by data starts, and in
    // the next test by entry addresses.
    run({"5.00", laidOut({1}, 5000, 100)}, MessageCatalogue::format(45, 62));
    std::map<std::uint32_t, int> dataStarts;
    for (const auto& [m, message] : expected::referenceDirectory())
        dataStarts[message.start] = m;
    EXPECT_EQ(messagesOpeningConnections(dataStarts), (std::vector<int>{1, 21, 41, 61}));
    EXPECT_EQ(sink.questions().size(), 1u) << "no box but 118";
}

TEST_F(VoiceLanTest, WritingReopensBeforeWrittenMessages1_21_41) {
    sink.answer(Answer::Yes).answer(Answer::Ok);
    std::vector<int> numbers;
    for (int m = 426; m <= 483; ++m)
        numbers.push_back(m);
    const Board voiceBoard{"3.00", laidOut(numbers, 5000, 2000)};
    run(voiceBoard);
    const expected::Outcome outcome = expected::fromRelease300(directoryOf(voiceBoard));
    std::map<std::uint32_t, int> entries;
    std::vector<int> opening;
    int written = 0;
    for (const auto& [m, message] : outcome.written) {
        entries[static_cast<std::uint32_t>(m - 1) * 10] = m;
        // The count goes by messages written, not by their numbers. If all 65 numbers from 420 to
        // 484 are written, the openings fall on 420, 440, 460 and 480.
        if (written++ % 20 == 0)
            opening.push_back(m);
    }
    // More than 40 written messages give at least three openings, so the interval of 20 is seen
    // twice.
    ASSERT_GT(outcome.written.size(), 40u);
    EXPECT_EQ(messagesOpeningConnections(entries), opening);
    const Bytes after = panel->memory(254, 0, 0, 0x420000);
    EXPECT_EQ(after[expected::markerAddress], '5');
    EXPECT_NE(sink.logText().find("Update completed successfully!\n"), std::string::npos);
}

} // namespace
