// A bus device procedure that must not start: placeholder firmware bound for
// something that is not the simulator, or a port that cannot be opened.
#include "devices_harness.h"

#include "app/clock.h"
#include "devices/modem_update.h"
#include "devices/older_board_update.h"
#include "devices/peripheral_update.h"
#include "devices/power_supply_update.h"
#include "devices/voice_update.h"
#include "images/brand_table.h"
#include "images/placeholder_items.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "link/placeholder_guard.h"
#include "panel/panel_firmware_update.h"
#include "text/message_catalogue.h"
#include "text/program_texts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace devices_test;

namespace {

// One siren that is configured and not lost gives the procedure something to write. An empty frame
// list in the refusal test therefore means a refusal and not a lack of work.
Installation oneSiren() {
    Installation inst;
    inst.layout = {{"sirensConfigured", {0}}, {"sirensLost", {}}};
    inst.devices = {{"siren", sirenBank, 0, {}, R"("status": 0, "loaderRelease": 128, "busyPolls": 1)"}};
    return inst;
}

// Where the simulator check would answer for a real port, the procedure
// refuses before a single frame.
class SimulatorCheckOverride {
  public:
    // The check is shared by the whole program, so this object must exist before the procedure
    // starts. The lambda copies the flag because it is called after the constructor has returned.
    explicit SimulatorCheckOverride(bool simulator) {
        SimulatorTarget::overrideCheck([simulator](const LinkTarget&) { return simulator; });
    }
    // Runs when the test's scope ends, also after a failed ASSERT, so that the made-up answer does
    // not reach the tests that rely on the real check.
    ~SimulatorCheckOverride() { SimulatorTarget::overrideCheck(nullptr); }
};

} // namespace

TEST(PlaceholderFirmware, RefusedOnAPortThatIsNotAPseudoTerminal) {
    // With vendor files there is no placeholder for the guard to refuse, so the expected box would
    // not come up.
    if (!ImageCatalogue::carriesPlaceholders())
        GTEST_SKIP() << "built with vendor files";
    MessageCatalogue::select(MessageCatalogue::English);
    const SimulatorCheckOverride realPort(false);
    const UpdateRun run(oneSiren(), PeripheralKinds::sirens, {},
                        {{ProgramText::placeholderFirmwareRefused()}});
    EXPECT_EQ(run.boxTexts(), std::vector<std::string>{ProgramText::placeholderFirmwareRefused()});
    EXPECT_TRUE(run.frames().empty()) << "nothing may reach the device";
    // The refusal comes before the procedure announces itself to the sink, so no begin is left
    // without its end.
    EXPECT_EQ(run.sink().beginCount(), 0);
    EXPECT_FALSE(run.sink().gaugeVisible());
}

// The counterpart of the refusal above: same installation, but no override. It is not skipped for
// vendor files, as the 128 blocks are expected with either set of images.
TEST(PlaceholderFirmware, AcceptedOnTheSimulatorsPseudoTerminal) {
    // The real check, on the simulator's pty.
    const UpdateRun run(oneSiren(), PeripheralKinds::sirens, {}, {{message(90)}});
    EXPECT_EQ(run.boxTexts(), std::vector<std::string>{message(90)});
    EXPECT_EQ(run.blockLoader(sirenBank, 0).record().blocks.size(), 128u);
}

TEST(PlaceholderFirmware, RefusedOverLanToAHostThatIsNotLoopbackBeforeConnecting) {
    if (!ImageCatalogue::carriesPlaceholders())
        GTEST_SKIP() << "built with vendor files";
    MessageCatalogue::select(MessageCatalogue::English);
    ManualClock clock;
    installClock(&clock);
    LanLink lan;
    lan.setBoard("192.0.2.1", 5004, ""); // a documentation address: a connection could only time out
    PanelLink link;
    link.setLanMode(true);
    link.setLanTransport(&lan);
    installPanelLink(&link);
    ScriptedSink sink;
    // The refusal box asks for an answer, so one is queued before the procedure runs.
    sink.answer(Answer::Ok);
    ProcedureContext context;
    context.lanMode = true;
    runPeripheralUpdate(sink, context, PeripheralKinds::isolators);
    // Both globals point at locals of this test. They are withdrawn before the assertions because
    // a failed ASSERT returns at once and would leave them pointing at destroyed objects.
    installPanelLink(nullptr);
    installClock(nullptr);

    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_EQ(sink.questions()[0].text, ProgramText::placeholderFirmwareRefused());
    EXPECT_TRUE(lan.openFailureText().empty()) << "no connection was tried: " << lan.openFailureText();
    EXPECT_EQ(sink.beginCount(), 0);
}

TEST(PeripheralUpdateEngine, PortThatCannotBeOpenedLeavesNoGaugeOnScreen) {
    MessageCatalogue::select(MessageCatalogue::English);
    PanelLink link;
    // The port map is empty, so port 5 leads nowhere and opening fails without a device or a
    // simulator.
    link.setPortMap(ComPortMap({}, false));
    installPanelLink(&link);
    ScriptedSink sink;
    sink.answer(Answer::Ok);
    ProcedureContext context;
    context.portNumber = 5;
    runPeripheralUpdate(sink, context, PeripheralKinds::flushReader);
    installPanelLink(nullptr);

    ASSERT_EQ(sink.questions().size(), 1u);
    // Searching backwards from position 0 tests for a prefix: the box must begin with message 76
    // and may go on with further text.
    EXPECT_EQ(sink.questions()[0].text.rfind(message(76), 0), 0u) << sink.questions()[0].text;
    EXPECT_FALSE(sink.gaugeVisible());
    EXPECT_EQ(sink.beginCount(), 0);
}

namespace {

struct RefusalCase {
    const char* name;
    // std::function lets a lambda and plain functions stand in the same table.
    std::function<void(ProgressSink&, ProcedureContext&)> run;
};

const RefusalCase otherProcedures[] = {
    {"PanelFirmware", [](ProgressSink& s, ProcedureContext& c) { PanelFirmwareUpdate(s, c); }},
    {"Modem", runModemUpdate},
    {"PowerSupply", runPowerSupplyUpdate},
    {"OlderNetworkBoard", runOlderBoardUpdate},
    {"VoiceBoard", runVoiceUpdate},
};

} // namespace

// Every procedure that sends firmware asks the same guard before it opens anything.
TEST(PlaceholderFirmware, EveryOtherProcedureRefusesARealTargetBeforeOpeningIt) {
    if (!ImageCatalogue::carriesPlaceholders())
        GTEST_SKIP() << "built with vendor files";
    MessageCatalogue::select(MessageCatalogue::English);
    const SimulatorCheckOverride realTarget(false);
    lanLink().setBoard("192.0.2.1", 5004, "");
    for (const RefusalCase& c : otherProcedures) {
        SCOPED_TRACE(c.name);
        // A new link for each procedure, so that isOpen() below speaks for that procedure alone.
        PanelLink link;
        link.setPortMap(ComPortMap({{1, "/dev/null"}}, false)); // stands in for a real port
        installPanelLink(&link);
        ScriptedSink sink;
        sink.answer(Answer::Ok);
        ProcedureContext context;
        // The shared LAN link may still hold text from earlier use, so the check compares before
        // with after instead of expecting no text.
        const std::string lanFailureBefore = lanLink().openFailureText();
        c.run(sink, context);
        installPanelLink(nullptr);

        ASSERT_EQ(sink.questions().size(), 1u);
        EXPECT_EQ(sink.questions()[0].text, ProgramText::placeholderFirmwareRefused());
        EXPECT_FALSE(link.isOpen());
        EXPECT_EQ(lanLink().openFailureText(), lanFailureBefore) << "no connection was tried";
        EXPECT_EQ(sink.beginCount(), 0);
    }
    // The LAN link outlives this test, so the address is taken off again for the tests that
    // follow.
    lanLink().setBoard("", 0, "");
}
