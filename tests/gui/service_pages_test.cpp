// The service pages in the real window, built in service mode (settings key
// /parametri/service=1), against a simulated installation mapped as COM 1:
// the "Debug" page's memory read and its continuous read, "Genera lingua 2"
// and the "Comandi" page's scenario read.
#include "window_fixture.h"

#include "app/clock.h"
#include "sim/installation.h"
#include "ui/debug_page.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fstream>
#include <numeric>

using namespace MainWindowId;

namespace {

class ServicePagesTest : public WindowTest {
  protected:
    // The clock must be in place before a test builds its window, because the window is created
    // later, in the test body.
    void SetUp() override { installClock(&clock); }
    void TearDown() override {
        // The window is destroyed while the manual clock is still installed. Only then is the
        // pointer withdrawn, before the clock member it refers to dies with the fixture.
        WindowTest::TearDown();
        installClock(nullptr);
    }

    // The window in English and in service mode, where COM 1 is the simulated
    // installation and no other port exists.
    void startInServiceMode(const sim::Installation& installation) {
        // The window mode stays at its Edition default here, so service mode comes from the
        // service=1 key alone.
        startWindow("[parametri]\nlingua=1\nservice=1\n[serial]\ncom1=" + installation.ptyPath() +
                    "\ndefaults=0\n");
    }

    // ChangeValue sets the text without sending a text event, so the page learns of the new value
    // only when a later click makes it read the field.
    void type(wxWindowID id, const wxString& text) { control<wxTextCtrl>(id)->ChangeValue(text); }
    std::string dump() const { return control<wxTextCtrl>(ID_TEXTCTRL5)->GetValue().utf8_string(); }
    DebugPage* debugPage() const { return control<DebugPage>(ID_PANEL2); }

    ManualClock clock;
};

} // namespace

TEST_F(ServicePagesTest, DebugReadOfThePanelIdentityBlockShowsItsBytes) {
    sim::Installation panel{sim::Scenario{}};
    // The 54 bytes run from 0x20 to 0x55, all different, so a shifted, swapped or missing byte
    // shows up in the comparison.
    sim::Bytes identity(54);
    std::iota(identity.begin(), identity.end(), std::uint8_t{0x20});
    panel.setMemory(0, 0, 0xFEA0, identity);
    panel.start();
    startInServiceMode(panel);

    type(ID_TEXTCTRL7, "0xFEA0");
    type(ID_TEXTCTRL8, "54");
    click(ID_BUTTON9);

    // Each byte becomes two lowercase hex digits and a space, with a line break after every
    // sixteenth. 54 bytes make three full rows and a last row of six, which ends in a space and no
    // line break.
    std::string expected;
    for (std::size_t i = 0; i < identity.size(); ++i) {
        // Two digits, the space and the terminating NUL fill the four characters exactly.
        char byte[4];
        std::snprintf(byte, sizeof byte, "%.2x ", identity[i]);
        expected += byte;
        if ((i + 1) % 16 == 0)
            expected += "\n";
    }
    EXPECT_EQ(dump(), expected);
    // The whole block has to be asked for in a single frame. The assertion also guards the two
    // uses of frames()[0] below.
    ASSERT_EQ(panel.frames().size(), 1u);
    EXPECT_EQ(panel.frames()[0].address, 0xFEA0u);
    EXPECT_EQ(panel.frames()[0].bank, 0);
}

// The byte 0 shows as the symbol for NUL, which the toolkit's text control takes.
TEST_F(ServicePagesTest, TheTextViewWritesBackWhatItShows) {
    // The 0x00 and the 0xE0 are the interesting bytes: the first has no printable form, the second
    // lies outside ASCII and shows as U+00E0.
    const sim::Bytes bytes = {'V', 'e', 0x00, 't', 0xE0};
    sim::Installation panel{sim::Scenario{}};
    panel.setMemory(255, 0, 0x2000, bytes);
    panel.start();
    startInServiceMode(panel);

    setChecked(ID_CHECKBOX3, true); // "Eeprom"
    setChecked(ID_CHECKBOX1, true); // "Ascii"
    type(ID_TEXTCTRL7, "0x2000");
    type(ID_TEXTCTRL8, "5");
    type(ID_TEXTCTRL10, "0");
    click(ID_BUTTON9);
    EXPECT_EQ(dump(), "Ve\u2400t\u00e0");

    // Only the address changes, so the write has to take its bytes from the text shown. Writing to
    // 0x3000 instead of 0x2000 keeps the bytes set up at the start from satisfying the check.
    type(ID_TEXTCTRL7, "0x3000");
    click(ID_BUTTON10);
    EXPECT_EQ(panel.memory(255, 0, 0x3000, 5), bytes);
    // The length counts characters, not encoded bytes: the five characters shown take eight bytes
    // in UTF-8, three for the NUL symbol and two for U+00E0.
    EXPECT_EQ(control<wxTextCtrl>(ID_TEXTCTRL8)->GetValue(), "5");
}

TEST_F(ServicePagesTest, AFailedReadEndsTheContinuousRead) {
    sim::Installation panel{sim::Scenario{}};
    panel.start();
    startInServiceMode(panel);

    setChecked(ID_CHECKBOX2, true);
    EXPECT_TRUE(debugPage()->continuousReadTimerRunning());
    type(ID_TEXTCTRL6, "2"); // no such port
    // The click is processed synchronously, so the box opens and is answered inside this call.
    wxTEST_DIALOG(click(ID_BUTTON9), ExpectMessageBox(message(58), message(71), wxID_OK));

    // The failure has to clear the box and stop the timer together; a timer left running would
    // repeat the failing read, and its message box, at each tick.
    EXPECT_FALSE(control<wxCheckBox>(ID_CHECKBOX2)->GetValue());
    EXPECT_FALSE(debugPage()->continuousReadTimerRunning());
    EXPECT_EQ(dump(), "");
}

TEST_F(ServicePagesTest, TheContinuousReadRepeatsUntilTheBoxIsCleared) {
    sim::Installation panel{sim::Scenario{}};
    panel.start();
    startInServiceMode(panel);

    setChecked(ID_CHECKBOX2, true);
    // The timer's ticks come from the event loop: let it run until two reads went out.
    for (int slice = 0; slice < 100 && panel.frames().size() < 2; ++slice) {
        // The sleep is in real time, since the toolkit's timers do not follow the manual clock. A
        // hundred slices of 50 ms give the reads about five seconds before the loop gives up.
        wxMilliSleep(50);
        settle();
    }
    // More than two reads can go out within one slice, hence a lower bound and not an exact count.
    EXPECT_GE(panel.frames().size(), 2u);
    EXPECT_TRUE(debugPage()->continuousReadTimerRunning());

    setChecked(ID_CHECKBOX2, false);
    EXPECT_FALSE(debugPage()->continuousReadTimerRunning());
    // Clearing the box stops the repetition but keeps the bytes of the last read on view.
    EXPECT_FALSE(dump().empty());
}

TEST_F(ServicePagesTest, SecondLanguageExportWritesItsFilesAndNamesThem) {
    sim::Installation panel{sim::Scenario{}};
    panel.start();
    startInServiceMode(panel);

    click(ID_BUTTON21);
    // The relative names resolve in the temporary current directory made by the fixture, which is
    // removed with its contents at the end of the test.
    EXPECT_TRUE(std::filesystem::exists("lingua_2_703.bin"));
    EXPECT_TRUE(std::filesystem::exists("lingua_2_703_ita.h"));
    EXPECT_NE(logText().find("lingua_2_703_ita.h"), std::string::npos);
}

TEST_F(ServicePagesTest, ScenarioReadShowsTheSimulatedScenariosName) {
    sim::Scenario scenario;
    scenario.gsmScenarios = std::vector<sim::GsmScenario>{{"0001", "Casa notte"}};
    sim::Installation panel{scenario};
    panel.start();
    startInServiceMode(panel);
    // This makes sure that the name checked below was put there by the click.
    ASSERT_EQ(control<wxStaticText>(ID_STATICTEXT11)->GetLabel(), "N.C.");

    click(ID_BUTTON24);
    // The ten characters of the name are shown padded with spaces to sixteen.
    EXPECT_EQ(control<wxStaticText>(ID_STATICTEXT11)->GetLabel(), "Casa notte      ");

    // The simulation holds only scenario 0001, so code 7 finds nothing. The label must then keep
    // the name from the earlier read.
    type(ID_TEXTCTRL3, "7");
    wxTEST_DIALOG(click(ID_BUTTON24),
                  ExpectMessageBox("Nessuno scenario attivo oppure codice non valido", "Message", wxID_OK));
    EXPECT_EQ(control<wxStaticText>(ID_STATICTEXT11)->GetLabel(), "Casa notte      ");
}

TEST_F(ServicePagesTest, ScenarioReadIsRefusedInLanMode) {
    sim::Installation panel{sim::Scenario{}};
    panel.start();
    startInServiceMode(panel);
    setChecked(ID_CHECKBOX13, true);
    wxTEST_DIALOG(
        click(ID_BUTTON24),
        ExpectMessageBox("La lettura dello scenario usa la porta seriale: togliere la spunta a \"Lan\" "
                         "e riprovare",
                         "Message", wxID_OK));
    setChecked(ID_CHECKBOX13, false);
    // An empty trace shows that the refusal came before any exchange on the serial line.
    EXPECT_TRUE(panel.trace().empty());
}

TEST_F(ServicePagesTest, AConfirmedHostIsKeptInTheSettings) {
    sim::Installation panel{sim::Scenario{}};
    panel.start();
    startInServiceMode(panel);

    wxComboBox* hosts = control<wxComboBox>(ID_COMBOBOX2);
    hosts->SetValue("10.0.0.9");
    // SetValue only fills in the text. The host is taken over on Enter, so that event is built and
    // processed by hand.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_COMBOBOX2);
    enter.SetEventObject(hosts);
    hosts->GetEventHandler()->ProcessEvent(enter);

    EXPECT_EQ(hosts->GetCount(), 2u);
    // The file is read while the window is still open, so the host must have been saved on
    // confirmation, not on closing.
    std::ifstream file(settingsPath());
    const std::string settings{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(settings.find("Count=2"), std::string::npos) << settings;
    EXPECT_NE(settings.find("IP_0=192.168.1.77"), std::string::npos) << settings;
    EXPECT_NE(settings.find("IP_1=10.0.0.9"), std::string::npos) << settings;
}
