// Service mode: the window keeps its service pages and hidden buttons, and
// the procedures behind them run from it as from any button.
#include "instant_clock_window.h"

#include "app/clock.h"
#include "images/catalogue.h"
#include "link/panel_link.h"
#include "sim/bus/inspection.h"
#include "sim/installation.h"
#include "ui/event_pump.h"
#include "ui/update_page.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace MainWindowId;

namespace {

// Checks which pages and controls the window offers in and out of service mode, then runs two
// service procedures against a simulated panel. Service mode comes either from the mode given to
// startWindow or from service=1 in the settings file. The procedure tests click the real buttons,
// then compare the log with what the simulated devices recorded. Their installation has to run
// before the window starts, because the settings name its pseudo-terminal.
const wxWindowID editionHiddenButtons[] = {ID_BUTTON6,  ID_BUTTON8,  ID_BUTTON11, ID_BUTTON12, ID_BUTTON17,
                                           ID_BUTTON18, ID_BUTTON22, ID_BUTTON23, ID_BUTTON31};

// One way of starting the window; service is the outcome expected from the settings and mode
// together.
struct ModeCase {
    const char* name;
    std::string settingsFile;
    WindowMode mode;
    bool service;
};

// Either source is enough by itself, but the key counts only when it is exactly 1: with service=2
// the window stays in the edition's mode.
const ModeCase modeCases[] = {
    {"edition", "[parametri]\nlingua=1\n", WindowMode::Edition, false},
    {"service option", "[parametri]\nlingua=1\n", WindowMode::Service, true},
    {"service key", "[parametri]\nlingua=1\nservice=1\n", WindowMode::Edition, true},
    {"service key other than 1", "[parametri]\nlingua=1\nservice=2\n", WindowMode::Edition, false},
};

class ServiceModeTest : public WindowTest {};

TEST_F(ServiceModeTest, ServicePagesAndHiddenButtonsOnlyInServiceMode) {
    for (const ModeCase& c : modeCases) {
        SCOPED_TRACE(c.name);
        startWindow(c.settingsFile, c.mode);
        EXPECT_EQ(frame_->serviceMode(), c.service);

        auto* notebook = control<wxNotebook>(ID_NOTEBOOK1);
        // Stops the test on a wrong page count, since the page texts at 1 and 2 are read next.
        ASSERT_EQ(notebook->GetPageCount(), c.service ? 3u : 1u);
        if (c.service) {
            EXPECT_EQ(notebook->GetPageText(1), "Debug");
            EXPECT_EQ(notebook->GetPageText(2), "Comandi");
        }
        for (wxWindowID id : editionHiddenButtons)
            EXPECT_EQ(control<wxButton>(id)->IsShown(), c.service) << "button " << id;
        EXPECT_EQ(control<wxStaticText>(ID_STATICTEXT13)->IsShown(), c.service);
        EXPECT_EQ(control<wxTextCtrl>(ID_TEXTCTRL12)->IsShown(), c.service);
        // The service pages' controls exist in service mode only, and not on the page in front.
        for (wxWindowID id : {ID_BUTTON34, ID_BUTTON24, ID_BUTTON9}) {
            // Looked up directly because a null result is the right one outside service mode. The
            // buttons checked above exist in both modes and are merely hidden.
            const wxWindow* found = wxWindow::FindWindowById(id, frame_.get());
            EXPECT_EQ(found != nullptr, c.service) << "control " << id;
            if (found) {
                // IsShownOnScreen also takes the parents into account, so a control on a page
                // behind the front one counts as not shown.
                EXPECT_FALSE(found->IsShownOnScreen()) << "control " << id;
            }
        }
        // Ends this case's window before the next one starts. The framework calls TearDown once
        // more after the test, so it has to tolerate a second call.
        TearDown();
    }
}

// A Brevano 704 at release 5.1 with a Calla siren, a Tolm-GSM of current
// hardware and bus isolators everywhere.
const char* serviceScenario = R"({
  "model": "704", "release": "5.1", "brand": "Brevano",
  "status": {"programming": false, "armed": false},
  "layout": {"sirensConfigured": [0], "sirensLost": [], "gsmConfigured": [0], "gsmLost": []},
  "devices": [
    {"kind": "siren", "page": 0, "status": 0, "loaderRelease": 128, "busyPolls": 1},
    {"kind": "gsm", "page": 0, "moduleRelease": "1137B12SIM900M64_ST", "release": "3.01", "boot": "new"},
    {"kind": "isolator", "page": 0}, {"kind": "isolator", "page": 1}, {"kind": "isolator", "page": 2},
    {"kind": "isolator", "page": 3}, {"kind": "isolator", "page": 4}, {"kind": "isolator", "page": 5},
    {"kind": "isolator", "page": 6}, {"kind": "isolator", "page": 7}, {"kind": "isolator", "page": 8},
    {"kind": "isolator", "page": 9}, {"kind": "isolator", "page": 10}, {"kind": "isolator", "page": 11},
    {"kind": "isolator", "page": 12}, {"kind": "isolator", "page": 13}, {"kind": "isolator", "page": 14}
  ]
})";

class ServiceProcedureTest : public InstantClockWindowTest {
  protected:
    void SetUp() override {
        InstantClockWindowTest::SetUp();
        installation_.start();
        // The service key alone brings the pages back.
        startWindow("[parametri]\nlingua=1\nservice=1\n[serial]\ncom1=" + installation_.ptyPath() +
                    "\ndefaults=0\n");
    }
    // The window goes first, so that it no longer uses the pseudo-terminal when the installation
    // stops.
    void TearDown() override {
        InstantClockWindowTest::TearDown();
        installation_.stop();
    }

    // Each test gets a new fixture and with it a new installation, so counters and device records
    // start afresh.
    sim::Installation installation_{sim::Scenario::fromJson(serviceScenario)};
};

TEST_F(ServiceProcedureTest, SirenButtonUpdatesTheSiren) {
    wxTEST_DIALOG(click(ID_BUTTON11), ExpectMessageBox(message(90), "Message", wxID_OK));

    EXPECT_EQ(logText(),
              "Found panel Tessora 100 terminali\nUpdating siren 1\nUpdate completed successfully!\n");
    const sim::bus::BlockRecord record = sim::bus::blockLoaderDevice(installation_, 69, 0).value().record();
    // 128 blocks making up 128 * 128 = 16384 bytes: the siren must hold exactly that much from the
    // start of SirenImage.
    EXPECT_EQ(record.blocks.size(), 128u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of both vectors.
    EXPECT_TRUE(record.firmware ==
                std::vector<std::uint8_t>(SirenImage.begin(), SirenImage.begin() + 128 * 128));
    EXPECT_EQ(installation_.counters().busStarts, 1);
}

TEST_F(ServiceProcedureTest, PylonBrandButtonUpdatesTheGsmCommunicatorForTheChosenBrand) {
    choose(ID_COMBOBOX6, 1); // Brevano
    wxTEST_DIALOG(click(ID_BUTTON34), ExpectMessageBox(message(90), "Message", wxID_OK));

    // Only these two lines are looked for, so other log lines may stand around them.
    EXPECT_NE(logText().find("Updating Tolm-GSM 1\n"), std::string::npos) << logText();
    EXPECT_NE(logText().find("Update completed successfully!\n"), std::string::npos) << logText();
    const auto device = sim::bus::kernelLoaderDevice(installation_, 0x47, 0).value();
    // The whole list is compared, so a missing, extra or different loader command fails the test.
    EXPECT_EQ(device.record().loaderCommands, std::vector<std::uint8_t>(4, 0x22));
    EXPECT_TRUE(device.record().applicationComplete);
    // A complete application is not enough: the device must also have left its loader and be
    // running the application.
    EXPECT_EQ(device.state(), sim::bus::KernelLoaderDevice::State::Application);
}

} // namespace
