// The panel firmware update as an installer runs it: the real window, its
// settings file mapping COM 1 to the simulated demo installation (a 702 at
// release 4.0), the panel button.
#include "instant_clock_window.h"
#include "support/source_tree.h"

#include "app/clock.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "ui/event_pump.h"

#include <filesystem>

using namespace MainWindowId;

namespace {

using PanelUpdateWindowTest = InstantClockWindowTest;

} // namespace

TEST_F(PanelUpdateWindowTest, PanelButtonTakesTheDemoPanelToRelease51) {
    const auto demo = sourceTreeFile("sim/scenarios/demo.json");
    sim::Scenario scenario = sim::Scenario::fromFile(demo);
    // The program's pauses take no time here: the boot loader must not need any either.
    scenario.bootLoader.kernelStartMs = 0;
    scenario.bootLoader.restartMs = 0;
    scenario.bootLoader.resetDelayMs = 0;
    sim::Installation installation(scenario);
    installation.start();
    EXPECT_EQ(installation.memory(0, 0, 0x4000, 3), (sim::Bytes{'4', '.', '0'}));

    startWindow("[parametri]\nlingua=1\n[serial]\ncom1=" + installation.ptyPath() + "\ndefaults=0\n");
    // The demo's voice board still runs 4.00: the update only warns about it.
    wxTEST_DIALOG(click(ID_BUTTON1), ExpectMessageBox(message(101), "Message", wxID_OK),
                  ExpectMessageBox(message(90), "Message", wxID_OK));

    const std::string log = logText();
    EXPECT_EQ(log.rfind("Found panel Tessora 15 terminali\nPhase 1\n", 0), 0u) << log;
    EXPECT_NE(log.find("Serial Number: BR0702DEMO000001\n"), std::string::npos) << log;
    const std::string completed = "Update completed successfully!\n";
    ASSERT_GE(log.size(), completed.size());
    EXPECT_EQ(log.substr(log.size() - completed.size()), completed);

    // The simulated panel now runs the flashed release.
    EXPECT_EQ(installation.memory(0, 0, 0x4000, 3), (sim::Bytes{'5', '.', '1'}));
    const auto record = installation.bootLoader().record();
    EXPECT_EQ(record.kernelStarts, 1);
    EXPECT_EQ(record.resets, 1);
    installation.stop();
}
