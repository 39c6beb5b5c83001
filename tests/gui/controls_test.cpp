// The update page's parameters and the service pages' own control logic.
#include "window_fixture.h"

#include "app/settings.h"
#include "text/message_catalogue.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace MainWindowId;

namespace {

using ControlsTest = WindowTest;

TEST_F(ControlsTest, LanBoxSwapsSerialControlsForLanParameters) {
    startWindowInLanguage(1);

    // The serial and LAN controls must be opposites in both states. Unticking is checked too,
    // since a handler that reacts only to ticking would pass the first half.
    setChecked(ID_CHECKBOX13, true);
    EXPECT_TRUE(frame_->procedureContext().lanMode);
    EXPECT_TRUE(control<wxButton>(ID_BUTTON20)->IsEnabled());
    EXPECT_FALSE(control<wxButton>(ID_BUTTON19)->IsEnabled());
    EXPECT_FALSE(control<wxTextCtrl>(ID_TEXTCTRL2)->IsEnabled());
    EXPECT_FALSE(control<wxStaticText>(ID_STATICTEXT1)->IsEnabled());

    setChecked(ID_CHECKBOX13, false);
    EXPECT_FALSE(frame_->procedureContext().lanMode);
    EXPECT_FALSE(control<wxButton>(ID_BUTTON20)->IsEnabled());
    EXPECT_TRUE(control<wxButton>(ID_BUTTON19)->IsEnabled());
    EXPECT_TRUE(control<wxTextCtrl>(ID_TEXTCTRL2)->IsEnabled());
    EXPECT_TRUE(control<wxStaticText>(ID_STATICTEXT1)->IsEnabled());
}

TEST_F(ControlsTest, ClockCompensationBoxEnablesItsFieldAndKeepsItsText) {
    startWindowInLanguage(0);
    auto* field = control<wxTextCtrl>(ID_TEXTCTRL4);

    setChecked(ID_CHECKBOX7, true);
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_TRUE(control<wxStaticText>(ID_STATICTEXT3)->IsEnabled());
    // The value is read back both while the field is disabled and after it is enabled again, so
    // neither switch may clear or reset it.
    field->ChangeValue("-35");

    setChecked(ID_CHECKBOX7, false);
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_FALSE(control<wxStaticText>(ID_STATICTEXT3)->IsEnabled());
    EXPECT_EQ(field->GetValue(), "-35");

    setChecked(ID_CHECKBOX7, true);
    EXPECT_EQ(field->GetValue(), "-35");
}

TEST_F(ControlsTest, LanguageListShowsTheStartLanguageItCanOffer) {
    // Language 2 can be stored but is not in the list, so nothing is selected rather than a wrong
    // entry.
    const struct {
        int stored;
        int selection;
    } cases[] = {{0, 0}, {1, 1}, {2, wxNOT_FOUND}};
    for (const auto& c : cases) {
        startWindowInLanguage(c.stored);
        EXPECT_EQ(control<wxChoice>(ID_COMBOBOX5)->GetSelection(), c.selection) << c.stored;
        // Each pass needs a fresh window, so the old one is torn down here. The test framework
        // calls TearDown once more after the last pass, so it must cope with having no window
        // left.
        TearDown();
    }
}

TEST_F(ControlsTest, LanguageChoiceRelabelsAndStoresTheLanguage) {
    startWindowInLanguage(0);
    // Gives the log something to lose: without this line the empty log below would prove nothing.
    frame_->progressSink().log("old line\n");

    choose(ID_COMBOBOX5, 1);

    EXPECT_EQ(MessageCatalogue::current(), MessageCatalogue::English);
    EXPECT_EQ(frame_->GetTitle(), "Tessora system - Update to version 5.11 BREVANO" + demoBuildMark());
    EXPECT_EQ(control<wxButton>(ID_BUTTON19)->GetLabel(), "Search panel");
    EXPECT_EQ(logText(), "");
    EXPECT_FALSE(control<wxChoice>(ID_COMBOBOX5)->IsShown());
    // A new Settings object reads what was stored; the default -1 tells a missing key from a
    // stored language.
    EXPECT_EQ(Settings(Settings::mainWindowApp).readInt("/parametri/lingua", -1), 1);
}

TEST_F(ControlsTest, HostListTakesTheSavedHostsBehindTheBuiltInOne) {
    startWindow("[ip_address]\nCount=2\nIP_0=10.0.0.5\nIP_1=panel.example\n", WindowMode::Service);
    auto* hosts = control<wxComboBox>(ID_COMBOBOX2);
    // Two saved hosts and the built-in one make three. ASSERT ends the test on another count, as
    // the indexes below rely on it.
    ASSERT_EQ(hosts->GetCount(), 3u);
    EXPECT_EQ(hosts->GetString(0), "192.168.1.77");
    EXPECT_EQ(hosts->GetString(1), "10.0.0.5");
    EXPECT_EQ(hosts->GetString(2), "panel.example");
}

TEST_F(ControlsTest, HostListReadsNoMoreThanItCanHoldWhateverTheCount) {
    // Count claims two billion entries but only IP_0 exists: the list must end up with the
    // built-in host and that one, without blank entries for the rest.
    startWindow("[ip_address]\nCount=2000000000\nIP_0=10.0.0.5\n", WindowMode::Service);
    EXPECT_EQ(control<wxComboBox>(ID_COMBOBOX2)->GetCount(), 2u);
}

TEST_F(ControlsTest, ConfirmedHostPushesOutTheOldestEntries) {
    std::string file = "[ip_address]\nCount=20\n";
    for (int i = 0; i < 20; ++i)
        file += "IP_" + std::to_string(i) + "=10.0.0." + std::to_string(i) + "\n";
    startWindow(file, WindowMode::Service);
    auto* hosts = control<wxComboBox>(ID_COMBOBOX2);
    ASSERT_EQ(hosts->GetCount(), 21u);

    hosts->SetValue("10.9.9.9");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_COMBOBOX2);
    enter.SetEventObject(hosts);
    hosts->GetEventHandler()->ProcessEvent(enter);

    ASSERT_EQ(hosts->GetCount(), 20u);
    EXPECT_EQ(hosts->GetString(0), "10.0.0.1");
    EXPECT_EQ(hosts->GetString(19), "10.9.9.9");
    Settings settings(Settings::mainWindowApp);
    EXPECT_EQ(settings.readInt("/ip_address/Count", 0), 20);
    EXPECT_EQ(settings.readText("/ip_address/IP_0"), "10.0.0.1");
    EXPECT_EQ(settings.readText("/ip_address/IP_19"), "10.9.9.9");
}

TEST_F(ControlsTest, DebugPageStartsInSerialModeAndSwitchesOnTheModeBoxes) {
    startWindow("[parametri]\nlingua=0\n", WindowMode::Service);
    const wxWindowID networkControls[] = {ID_COMBOBOX2, ID_COMBOBOX3, ID_TEXTCTRL11, ID_COMBOBOX4};
    auto expectSerialMode = [&](bool serial) {
        // IsThisEnabled gives the control's own state; IsEnabled would also be false under a
        // disabled parent.
        for (wxWindowID id : networkControls)
            EXPECT_EQ(control<wxWindow>(id)->IsThisEnabled(), !serial) << id;
        EXPECT_EQ(control<wxWindow>(ID_TEXTCTRL6)->IsThisEnabled(), serial);
        EXPECT_EQ(control<wxWindow>(ID_STATICTEXT4)->IsThisEnabled(), serial);
    };
    expectSerialMode(true);

    // Either box switches the page by itself, so the first is unticked before the second is tried.
    for (wxWindowID modeBox : {ID_CHECKBOX5, ID_CHECKBOX12}) {
        setChecked(modeBox, true);
        expectSerialMode(false);
        setChecked(modeBox, false);
        expectSerialMode(true);
    }
}

TEST_F(ControlsTest, DebugPageMemoryAndPowerSupplyBoxesDisableWhatTheyExclude) {
    startWindow("[parametri]\nlingua=0\n", WindowMode::Service);
    const struct {
        wxWindowID box;
        std::vector<wxWindowID> disabled;
    } cases[] = {
        {ID_CHECKBOX3, {ID_CHECKBOX4}},
        {ID_CHECKBOX4, {ID_CHECKBOX3}},
        {ID_CHECKBOX14, {ID_COMBOBOX1, ID_TEXTCTRL9}},
    };
    for (const auto& c : cases) {
        setChecked(c.box, true);
        for (wxWindowID id : c.disabled)
            EXPECT_FALSE(control<wxWindow>(id)->IsThisEnabled()) << c.box << " " << id;
        // The box is unticked before the next case, because the first case disables the very box
        // that the second one ticks.
        setChecked(c.box, false);
        for (wxWindowID id : c.disabled)
            EXPECT_TRUE(control<wxWindow>(id)->IsThisEnabled()) << c.box << " " << id;
    }
}

} // namespace
