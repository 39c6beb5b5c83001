/*
 * Runs the debug page's read and write commands over TCP against a simulated network board with a
 * simulated panel behind it. A fake page supplies the inputs and collects the dump and message
 * boxes, while the panel's memory and the board's counters show what really went over the network.
 * Panel memory is set before the board starts; from then on the tests reach it through the board.
 * The clock and panel link are installed globally, so the fixture takes them out again after each
 * test.
 */
#include "app/clock.h"
#include "images/brand_table.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "service/debug_commands.h"
#include "service_debug_page_fake.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

// Values wrap after 255; counting(40, 0x30) runs from 0x30 to 0x57.
sim::Bytes counting(std::size_t count, std::uint8_t first = 0) {
    sim::Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The "Debug" page's network modes against a simulated network board in
// front of a panel of brand 1. The page's serial open names no device here.
class DebugPageNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        installClock(&clock);
        installPanelLink(&link);
        link.setPortMap(ComPortMap({}, false));
        selectBrand(1);
        MessageCatalogue::select(MessageCatalogue::English);
    }
    // The installed pointers refer to members of this fixture and must be cleared before those
    // members are destroyed. The board goes first, while clock and link are still in place.
    void TearDown() override {
        board.reset();
        installPanelLink(nullptr);
        installClock(nullptr);
    }

    // Call this before changing page inputs, as it sets the board's fields, the memory choice and
    // the address. The port is known only once the board runs. Mode and byte count are left to the
    // test.
    void startBoard(sim::net::BoardKind kind) {
        sim::net::BoardConfig config;
        config.kind = kind;
        board = std::make_unique<sim::net::NetworkBoard>(panel, config);
        page.in.board = {"127.0.0.1", "admin", "zimt", std::to_string(board->port()), false};
        page.in.memory.eeprom = true;
        page.in.addressText = "0x010000";
    }

    sim::Bytes panelMemory(std::uint32_t address, std::size_t length) {
        return board->withPanel([&](sim::Panel& p) { return p.memory(255, 0, address, length); });
    }

    ManualClock clock;
    PanelLink link;
    sim::Scenario scenario;
    // Built from `scenario`, and used by `board`, so the declaration order matters: the board is
    // destroyed first and the scenario last.
    sim::Panel panel{scenario};
    std::unique_ptr<sim::net::NetworkBoard> board;
    FakeDebugPage page;
};

} // namespace

TEST_F(DebugPageNetwork, DirectModeReadsAndWritesThroughTheNewerBoardsSecureChannel) {
    panel.setMemory(255, 0, 0x010000, counting(40, 0x30));
    startBoard(sim::net::BoardKind::Newer);
    page.in.directNetwork = true;
    page.in.countText = "40";

    ASSERT_EQ(runDebugRead(page), 0) << page.messages().size();
    // Forty bytes make two lines of 16 and one of 8. A full line ends in a space and a line break,
    // the short last one in a space only.
    EXPECT_EQ(page.dump, "30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 3f \n"
                         "40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f \n"
                         "50 51 52 53 54 55 56 57 ");

    page.dump = "de ad be ef";
    page.in.addressText = "0x010100";
    ASSERT_EQ(runDebugWrite(page), 0);
    EXPECT_EQ(panelMemory(0x010100, 4), (sim::Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_FALSE(board->unlocked()); // nothing of this unlocked the plain protocol
}

TEST_F(DebugPageNetwork, DirectModeRefusesWhatTheSecureChannelCannotTake) {
    startBoard(sim::net::BoardKind::Newer);
    page.in.directNetwork = true;
    struct Case {
        const char* name;
        void (*set)(DebugBoard&);
        std::string message;
    };
    // The length cases are one character over the limit: 17 for 16 and 51 for 50. "50O4" has a
    // letter O in place of a zero.
    const Case cases[] = {
        {"port", [](DebugBoard& b) { b.portText = "50O4"; }, "COM port error"},
        {"empty port", [](DebugBoard& b) { b.portText.clear(); }, "COM port error"},
        {"user name", [](DebugBoard& b) { b.userName = std::string(17, 'u'); },
         "Error: user name exceds 16 characters"},
        {"password", [](DebugBoard& b) { b.password = std::string(17, 'p'); },
         "Error: password exceds 16 characters"},
        {"host", [](DebugBoard& b) { b.host = std::string(51, 'h'); },
         "Error: IP address exceds 50 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case keeps one bad field from carrying over into the next. Two
        // answers are queued because two boxes appear: the specific error, then "Reading error".
        FakeDebugPage fresh;
        fresh.in = page.in;
        c.set(fresh.in.board);
        fresh.pageSink.answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_NE(runDebugRead(fresh), 0);
        EXPECT_EQ(fresh.messages(), (std::vector<std::string>{c.message, "Reading error"}));
        EXPECT_EQ(fresh.pageSink.questions()[0].caption, "Error");
    }
    // No case got as far as connecting; the fields are checked first.
    EXPECT_EQ(board->counters().connections, 0);
}

TEST_F(DebugPageNetwork, OlderBoardModeUsesAConnectionOfItsOwnAndKeepsTheLanSettingsBoard) {
    panel.setMemory(255, 0, 0x010000, counting(200, 1));
    startBoard(sim::net::BoardKind::Older);
    LanLink& lan = lanLink();
    // These settings differ from the page's board, so using or overwriting them would show in the
    // checks at the end.
    lan.setBoard("192.0.2.7", 4321, "secret");
    page.in.olderBoard = true;
    page.in.countText = "200";
    page.in.alignmentText = "200";

    ASSERT_EQ(runDebugRead(page), 0);
    // With 200 bytes to a line, the dump is one full line: 200 × 3 characters plus the line break.
    EXPECT_EQ(page.dump.size(), 601u); // a full last line ends in a line break
    EXPECT_TRUE(page.dump.starts_with("01 02 03 "));
    EXPECT_EQ(page.pageSink.gaugeRanges(), std::vector<int>{3}); // 66-byte frames on the LAN

    page.dump = "11 22 33";
    page.in.addressText = "0x010200";
    ASSERT_EQ(runDebugWrite(page), 0);
    EXPECT_EQ(panelMemory(0x010200, 3), (sim::Bytes{0x11, 0x22, 0x33}));

    EXPECT_EQ(lan.host(), "192.0.2.7");
    EXPECT_EQ(lan.port(), 4321);
    EXPECT_EQ(lan.greeting(), "secret");
    EXPECT_FALSE(lan.isConnected());
    // One connection for the read and one for the write.
    EXPECT_EQ(board->counters().connections, 2);
    // lanLink() is shared beyond this fixture and TearDown does not reset it, so the test clears
    // it for those that follow.
    lan.setBoard("", 0, "");
}

TEST_F(DebugPageNetwork, DirectModeTakesPrecedenceOverTheOlderBoardMode) {
    panel.setMemory(255, 0, 0x010000, counting(4));
    startBoard(sim::net::BoardKind::Newer);
    page.in.directNetwork = true;
    page.in.olderBoard = true;
    page.in.countText = "4";
    ASSERT_EQ(runDebugRead(page), 0);
    EXPECT_EQ(page.dump, "00 01 02 03 ");
    // The right dump alone would not rule out a plain attempt made first; the refusal counter
    // does.
    EXPECT_EQ(board->counters().plainFramesRefused, 0);
}
