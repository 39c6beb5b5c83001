// The commands that find the panel, in the real window against a simulated
// panel on a pseudo-terminal mapped as COM 3: "Search panel", the brand search
// of the "Comandi" page, its brand buttons and the "115200 bps" box.
#include "window_fixture.h"

#include "app/clock.h"
#include "images/brand_table.h"
#include "link/panel_link.h"
#include "panel/high_speed_switch.h"
#include "panel/panel_commands.h"
#include "sim/installation.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace MainWindowId;

namespace {

sim::Scenario panelOfBrand(int brand) {
    sim::Scenario scenario;
    scenario.brand = brand;
    return scenario;
}

const wxString keldaFoundText = "Individuata centrale KELDA";
const wxString com1Unconnected = "\n\nCOM1 is not connected to any serial device.";

class PanelSearchTest : public WindowTest {
  protected:
    // The link is the process's: later tests start at the normal speed again.
    void SetUp() override { installClock(&clock); }
    void TearDown() override {
        WindowTest::TearDown();
        panelLink().setHighSpeed(false);
        installClock(nullptr);
    }

    // The window in English, in service mode for its "Comandi" and "Debug" pages, where COM 3
    // is the simulated panel and no other port exists.
    void startWithPanelOnCom3(const sim::Installation& panel) {
        startWindow("[parametri]\nlingua=1\n[serial]\ncom3=" + panel.ptyPath() + "\ndefaults=0\n",
                    WindowMode::Service);
    }

    std::string portField() const { return control<wxTextCtrl>(ID_TEXTCTRL2)->GetValue().utf8_string(); }
    wxString versionLabel() const { return control<wxStaticText>(ID_STATICTEXT12)->GetLabel(); }

    ManualClock clock;
};

TEST_F(PanelSearchTest, SearchPanelFindsThePanelOnCom3AndWritesThePort) {
    sim::Installation panel(panelOfBrand(1));
    panel.start();
    startWithPanelOnCom3(panel);
    ASSERT_EQ(portField(), "1");

    click(ID_BUTTON19);

    EXPECT_EQ(portField(), "3");
    // "Found panel ... 100 terminali", then the device COM 3 stands for.
    EXPECT_EQ(logText(), message(3).utf8_string() + "COM3: " + panel.ptyPath() + "\n");
    EXPECT_TRUE(control<wxWindow>(ID_BUTTON19)->IsEnabled());
    EXPECT_EQ(panel.counters().framesReceived, 1);
}

TEST_F(PanelSearchTest, SearchPanelWithoutAPanelSaysSoAndKeepsThePort) {
    startWindow("[parametri]\nlingua=1\n[serial]\ndefaults=0\n");
    control<wxTextCtrl>(ID_TEXTCTRL2)->ChangeValue("5");

    wxTEST_DIALOG(click(ID_BUTTON19), ExpectMessageBox(message(191), message(71), wxID_OK));

    EXPECT_EQ(portField(), "5");
    EXPECT_EQ(logText(), message(191).utf8_string());
}

TEST_F(PanelSearchTest, BrandSearchShowsTheBrandFoundOrWhyNot) {
    sim::Installation kelda(panelOfBrand(2));
    kelda.start();
    sim::Installation silent(panelOfBrand(1));
    silent.start();
    silent.failNextFrames(sim::FaultKind::NoReply);
    startWindow("[parametri]\nlingua=1\n[serial]\ncom3=" + kelda.ptyPath() + "\ncom4=" + silent.ptyPath() +
                    "\ndefaults=0\n",
                WindowMode::Service);
    const struct {
        const char* name;
        const char* port;
        wxString box; // empty: none expected
        wxString label;
    } cases[] = {
        {"port cannot be opened", "1", message(76) + com1Unconnected, "Versione"},
        {"no answer under any key", "4", noPanelFoundText, "Versione"},
        {"brand 2 panel", "3", "", keldaFoundText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control<wxTextCtrl>(ID_TEXTCTRL2)->ChangeValue(c.port);
        if (c.box.empty())
            click(ID_BUTTON25);
        else
            wxTEST_DIALOG(click(ID_BUTTON25), ExpectMessageBox(c.box, "Message", wxID_OK));
        EXPECT_EQ(versionLabel(), c.label);
        EXPECT_FALSE(panelLink().isOpen());
    }
    // Kelda's key is the third the search tries; the others go unanswered.
    EXPECT_EQ(kelda.counters().framesReceived, 1);
    EXPECT_EQ(currentBrand.brandIndex, 2);
}

// The "Centrale" brand button: a panel found under brand 2's key is updated
// with brand 0's image and identity brand number, still over brand 2's key;
// brand 0 is current afterwards.
TEST_F(PanelSearchTest, PanelBrandButtonUpdatesWithTheChosenBrandsImageOverTheFoundKey) {
    sim::Installation panel(panelOfBrand(2));
    panel.start();
    startWithPanelOnCom3(panel);
    control<wxTextCtrl>(ID_TEXTCTRL2)->ChangeValue("3");
    choose(ID_COMBOBOX6, 0);

    wxTEST_DIALOG(click(ID_BUTTON26), ExpectMessageBox(message(90), "Message", wxID_OK));

    EXPECT_NE(logText().find("Update completed successfully!\n"), std::string::npos) << logText();
    // Only the brand search's tries under brands 0 and 1 are refused: the update speaks brand 2's key.
    EXPECT_EQ(panel.counters().framesRejected, 2);
    const FirmwareImage chosen = panelImage(ImageCatalogue::brandRow(0), 2);
    EXPECT_EQ(panel.bootLoader().flash(0x4000, 256),
              sim::Bytes(chosen.begin() + 0x4000, chosen.begin() + 0x4100));
    EXPECT_EQ(panel.memory(0, 0, 0xFEA0 + 50, 2), (sim::Bytes{0, 0})) << "brand 0's identity brand number";
    EXPECT_EQ(currentBrand.brandIndex, 0);
}

TEST_F(PanelSearchTest, HighSpeedBoxShowsTheLinksSpeedWhateverTheClickMadeOfIt) {
    sim::Installation panel(panelOfBrand(1));
    panel.start();
    startWithPanelOnCom3(panel);
    wxCheckBox* box = control<wxCheckBox>(ID_CHECKBOX11);

    // A procedure owns the link: refused, nothing changes.
    frame_->runProcedure({ID_BUTTON1, [&](ProgressSink&, ProcedureContext&) {
                              wxTEST_DIALOG(setChecked(ID_CHECKBOX11, true),
                                            ExpectMessageBox(bitrateRefusalText, message(71), wxID_OK));
                              return 0;
                          }});
    EXPECT_FALSE(box->GetValue());

    // The page's own port field: COM 1 does not exist, so nothing is commanded.
    wxTEST_DIALOG(setChecked(ID_CHECKBOX11, true),
                  ExpectMessageBox(message(76) + com1Unconnected, "Message", wxID_OK));
    EXPECT_FALSE(box->GetValue());
    EXPECT_FALSE(panelLink().highSpeed());

    // A panel that answers at 115200 (a pseudo-terminal has no baud rate):
    // ticked, and a second click cannot untick what the link keeps.
    control<wxTextCtrl>(ID_TEXTCTRL6)->ChangeValue("3");
    for (bool clickedTo : {true, false}) {
        setChecked(ID_CHECKBOX11, clickedTo);
        EXPECT_TRUE(box->GetValue()) << clickedTo;
        EXPECT_TRUE(panelLink().highSpeed()) << clickedTo;
    }
    EXPECT_FALSE(panelLink().isOpen());
}

TEST_F(PanelSearchTest, LinkReportsThroughTheWindowUntilTheWindowEnds) {
    startWindowInLanguage(1);
    EXPECT_EQ(panelLink().progressSink(), &frame_->progressSink());
    WindowTest::TearDown();
    EXPECT_EQ(panelLink().progressSink(), nullptr);
}

} // namespace
