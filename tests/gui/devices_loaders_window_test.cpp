// The modem, power supply and older network board buttons as an installer
// runs them: the real window, its settings file mapping COM 1 to the
// simulated demo installation and COM 2 to a simulated modem.
//
// The modem and power supply buttons are hidden in this edition; they are
// shown in service mode (/parametri/service=1). The tests deliver the
// button's event to it directly, as a click does.
#include "dialog_driving.h"
#include "support/source_tree.h"
#include "window_fixture.h"

#include "app/clock.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "sim/bus/inspection.h"
#include "sim/installation.h"
#include "sim/modem/modem_line.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "ui/event_pump.h"
#include "ui/scelta_ip.h"

#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

using namespace MainWindowId;

namespace {

// The window processes what is pending at each pause; long pauses take a
// quarter of their time for real, so that a device that restarts has time
// to do so, and the rest pass at once.
class QuickPumpingClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override {
        processOnePendingEvent();
        if (milliseconds >= 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 4));
        now_ += milliseconds;
    }
    std::uint64_t nowMs() override { return now_; }

  private:
    std::uint64_t now_ = 0;
};

std::filesystem::path demoScenario() {
    return sourceTreeFile("sim/scenarios/demo.json");
}

class LoadersWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        installClock(&clock_);
        panelLink().setProgressSink(nullptr);
    }
    void TearDown() override {
        WindowTest::TearDown();
        panelLink().setProgressSink(nullptr);
        lanLink().close();
        lanLink().setAddressConfirmed(false);
        installClock(nullptr);
    }

    void startWithPorts(const std::string& panelPath, const std::string& modemPath) {
        startWindow("[parametri]\nlingua=1\nservice=1\n[serial]\ncom1=" + panelPath + "\ncom2=" + modemPath +
                    "\ndefaults=0\n");
    }

    QuickPumpingClock clock_;
};

TEST_F(LoadersWindowTest, ModemButtonUpdatesTheModemOnTheSecondPort) {
    sim::Installation installation(sim::Scenario::fromFile(demoScenario()));
    installation.start();
    sim::modem::ModemLine modem(sim::modem::modemConfigFromJson(R"({"kind": "telquo"})"));
    modem.start();
    startWithPorts(installation.ptyPath(), modem.ptyPath());
    control<wxTextCtrl>(ID_TEXTCTRL2)->ChangeValue("2");

    wxTEST_DIALOG(click(ID_BUTTON6), ExpectMessageBox(message(90), "Message", wxID_OK));
    EXPECT_EQ(logText(),
              "Updating Telquo\nPhase 1\nPhase 2\nPhase 3\nPhase 4\nUpdate completed successfully!\n");
    const sim::modem::ModemRecord record = modem.modem().record();
    EXPECT_TRUE(record.kernelStarted);
    EXPECT_EQ(record.flashAddresses.size(), 192u);
    EXPECT_EQ(installation.counters().framesReceived, 0) << "nothing went to the panel";
    modem.stop();
    installation.stop();
}

TEST_F(LoadersWindowTest, PowerSupplyButtonUpdatesTheDemoPowerSupply) {
    sim::Installation installation(sim::Scenario::fromFile(demoScenario()));
    installation.start();
    startWithPorts(installation.ptyPath(), "/nonexistent/vesta-modem");

    wxTEST_DIALOG(click(ID_BUTTON23), ExpectMessageBox(message(90), "Message", wxID_OK));
    // The demo panel is a 702.
    EXPECT_EQ(logText(), "Found panel Tessora 15 terminali\nUpdate completed successfully!\n");
    const auto supply = sim::bus::powerSupplyDevice(installation, 75, 0).value();
    EXPECT_EQ(supply.commandsAccepted(), 1);
    EXPECT_EQ(supply.restarts(), 1);
    EXPECT_EQ(installation.counters().busStops, 4);
    EXPECT_EQ(installation.counters().busStarts, 1);
    installation.stop();
}

TEST_F(LoadersWindowTest, OlderBoardButtonAsksForTheAddressThenUpdatesTheBoard) {
    const sim::Scenario scenario = sim::Scenario::fromFile(demoScenario());
    sim::Panel panel(scenario);
    sim::net::BoardConfig config;
    config.greeting = "older";
    sim::net::NetworkBoard board(panel, config);
    startWindow("[parametri]\nlingua=1\n[netvora_k]\nip_1=127\nip_2=0\nip_3=0\nip_4=1\nip_porta=" +
                std::to_string(board.port()) + "\n");

    wxTEST_DIALOG(click(ID_BUTTON14), ExpectDialog<scelta_ip>([](scelta_ip* dialog) {
                      EXPECT_EQ(dialog->addressField(0)->GetValue(), "127");
                      dialog->passwordField()->ChangeValue("older");
                      press(dialog, scelta_ip::ID_BUTTON2);
                      return wxID_OK;
                  }),
                  ExpectMessageBox(message(90), "Message", wxID_OK));
    EXPECT_EQ(logText(), "Updating TOLMLINK-A\nUpdate completed successfully!\n");
    // The closing command needs no answer: give the board its moment to take it.
    for (int wait = 0; wait < 100 && !board.loaderRecord().closed; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const sim::net::OlderLoaderRecord record = board.loaderRecord();
    EXPECT_EQ(record.firmware.size(), 65535u);
    EXPECT_TRUE(record.closed);
    EXPECT_EQ(board.counters().greetingsRefused, 0);
}

TEST_F(LoadersWindowTest, OlderBoardButtonCancelledRunsNothing) {
    const sim::Scenario scenario = sim::Scenario::fromFile(demoScenario());
    sim::Panel panel(scenario);
    sim::net::NetworkBoard board(panel, {});
    startWindowInLanguage(1);
    lanLink().setAddressConfirmed(true);

    wxTEST_DIALOG(click(ID_BUTTON14), ExpectDialog<scelta_ip>([](scelta_ip* dialog) {
                      press(dialog, scelta_ip::ID_BUTTON1);
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(logText(), "");
    EXPECT_EQ(board.counters().connections, 0);
}

} // namespace
