// The panel firmware update over the LAN, behind the simulated newer network
// board: the board is unlocked first, then the boot loader's raw packets
// travel on the board's plain connection.
#include "panel_update_harness.h"

#include "images/brand_table.h"
#include "images/device_secrets.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "panel/panel_firmware_update.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

using namespace panel_test;

TEST(PanelUpdateLan, AFullUpdateBehindTheNewerNetworkBoard) {
    sim::Panel panel(sim::Scenario::fromJson(Panel{}.json()));
    sim::net::BoardConfig config;
    config.kind = sim::net::BoardKind::Newer;
    config.userName = "admin";
    config.password = "zimt";
    sim::net::NetworkBoard board(panel, config);

    RecordingClock clock;
    ScriptedSink sink;
    sink.answer(Answer::Ok);
    PanelLink link;
    LanLink& lan = lanLink(); // the link the update's raw packets use
    lan.setLoginNeeded(true);
    lan.setBoard("127.0.0.1", board.port(), config.password);
    lan.setUserName(config.userName);
    lan.setPassword(config.password);
    link.setLanTransport(&lan);
    link.setLanMode(true);
    installPanelLink(&link);
    installClock(&clock);
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);

    ProcedureContext context;
    const int result = PanelFirmwareUpdate(sink, context);

    // Leave the program's LAN link as the other tests expect it: locked, serial mode.
    clock.advance(LanLink::unlockLifetimeMs + 1000);
    lan.expireUnlock();
    lan.setLoginNeeded(false);
    lan.setBoard("", 0, "");
    installClock(nullptr);
    installPanelLink(nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_NE(sink.logText().find("Update completed successfully!\n"), std::string::npos) << sink.logText();
    EXPECT_EQ(board.counters().unlocks, 1);
    const auto record = board.withPanel([](sim::Panel& p) { return p.bootLoader().record(); });
    EXPECT_EQ(record.kernelPackets.size(), 41u);
    EXPECT_EQ(record.kernelStarts, 1);
    EXPECT_EQ(record.flashPackets.size(), 1025u);
    EXPECT_TRUE(record.refused.empty());
    EXPECT_EQ(record.resets, 1);

    Bytes identity = defaultIdentity();
    identity[44] = 0xB2;
    identity[45] = 0x55;
    identity[50] = 10;
    const Bytes flash = board.withPanel([](sim::Panel& p) { return p.bootLoader().flash(0x4000, 0x20000); });
    Bytes decoded = flash;
    for (std::uint8_t& b : decoded)
        b = device_secrets::imageScramble(b);
    EXPECT_TRUE(decoded == expectedDecodedFlash(0, identity));
    const Bytes release = board.withPanel([](sim::Panel& p) { return p.memory(0, 0, 0x4000, 3); });
    EXPECT_EQ(std::string(release.begin(), release.end()), "5.1");
}
