// The window as the program starts it, in each language the settings can ask for.
#include "window_fixture.h"

#include "text/message_catalogue.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>

using namespace MainWindowId;

namespace {

// One settings file and what the window must show for it. An empty settingsFile means that no file
// is written at all, which is not the same as an empty file.
struct StartupCase {
    const char* name;
    std::optional<std::string> settingsFile;
    MessageCatalogue::Language language;
    const char* title;     // as the user reads it; nullptr: not quoted here
    const char* pageTitle; // likewise
};

// The last two rows pin the fallback: without a file, and with lingua=7, the window comes up in
// Italian.
const StartupCase startupCases[] = {
    {"Italian", "[parametri]\nlingua=0\n", MessageCatalogue::Italian, nullptr, nullptr},
    {"English", "[parametri]\nlingua=1\n", MessageCatalogue::English,
     "Tessora system - Update to version 5.11 BREVANO", "Updates"},
    {"Hungarian", "[parametri]\nlingua=2\n", MessageCatalogue::Hungarian, nullptr, "Frissítések"},
    {"NoSettingsFile", std::nullopt, MessageCatalogue::Italian, nullptr, nullptr},
    {"LanguageOutOfRange", "[parametri]\nlingua=7\n", MessageCatalogue::Italian, nullptr, nullptr},
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter
// of a failing case; otherwise it would dump the bytes of the struct.
void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

// The label is given as a message number, so one table serves all languages. The position is
// relative to the button's parent.
struct VisibleButton {
    wxWindowID id;
    int message;
    int x;
    int y;
};

// The twelve procedure buttons this edition shows; their grid keeps the
// places of the hidden ones empty.
const VisibleButton visibleButtons[] = {
    {ID_BUTTON1, 129, 16, 24},    {ID_BUTTON5, 133, 144, 24},  {ID_BUTTON13, 216, 272, 24},
    {ID_BUTTON15, 174, 400, 24},  {ID_BUTTON7, 135, 16, 70},   {ID_BUTTON16, 175, 400, 70},
    {ID_BUTTON2, 130, 16, 116},   {ID_BUTTON4, 132, 16, 162},  {ID_BUTTON3, 131, 144, 162},
    {ID_BUTTON14, 217, 272, 162}, {ID_BUTTON19, 190, 12, 338},
};

// These buttons exist but are not shown: the lookup by id has to find them, and IsShown() has to
// be false.
const wxWindowID hiddenButtons[] = {ID_BUTTON6,  ID_BUTTON8,  ID_BUTTON11, ID_BUTTON12, ID_BUTTON17,
                                    ID_BUTTON18, ID_BUTTON22, ID_BUTTON23, ID_BUTTON31};

// Takes the language explicitly, so an expected text does not depend on the language the window
// has selected.
wxString textIn(MessageCatalogue::Language language, int n) {
    return wxString::FromUTF8(MessageCatalogue::text(language, n));
}

class StartupTest : public WindowTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTest, ShowsOnePageInTheLanguageOfTheSettings) {
    const StartupCase& c = GetParam();
    startWindow(c.settingsFile);

    // startWindow() selects Italian before it builds the frame, so English or Hungarian can only
    // come from the settings the window reads.
    EXPECT_EQ(MessageCatalogue::current(), c.language);
    EXPECT_EQ(frame_->GetTitle(), textIn(c.language, 128) + " BREVANO" + demoBuildMark());
    // The check above takes its expectation from the catalogue and would not notice a wrong entry
    // there; the quoted title does.
    if (c.title) {
        EXPECT_EQ(frame_->GetTitle(), wxString::FromUTF8(c.title) + demoBuildMark());
    }

    auto* notebook = control<wxNotebook>(ID_NOTEBOOK1);
    ASSERT_EQ(notebook->GetPageCount(), 1u);
    EXPECT_EQ(notebook->GetPageText(0), textIn(c.language, 142));
    if (c.pageTitle) {
        EXPECT_EQ(notebook->GetPageText(0).utf8_string(), c.pageTitle);
    }

    EXPECT_EQ(frame_->GetSize(), wxSize(800, 450));
    EXPECT_EQ(notebook->GetSize(), wxSize(790, 430));
    // Starting up logs nothing, even when the settings file is missing or its language is out of
    // range.
    EXPECT_EQ(logText(), "");
}

TEST_P(StartupTest, ShowsTheTwelveProcedureButtonsInTheirGrid) {
    const StartupCase& c = GetParam();
    startWindow(c.settingsFile);

    for (const VisibleButton& expected : visibleButtons) {
        auto* button = control<wxButton>(expected.id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsShown()) << expected.id;
        EXPECT_TRUE(button->IsEnabled()) << expected.id;
        // The grid has columns 128 apart from x = 16 and rows 46 apart from y = 24, so the second
        // column of the fourth row is at 144, 162. ID_BUTTON19 stands outside it, at 12, 338.
        EXPECT_EQ(button->GetPosition(), wxPoint(expected.x, expected.y)) << expected.id;
        EXPECT_EQ(button->GetLabel(), textIn(c.language, expected.message)) << expected.id;
    }
    // This is the twelfth button. Its label is the same in every language, so it has no message
    // number and is checked apart from the table. Its y of 208 is the fifth row of the grid, 24 +
    // 4 * 46.
    auto* networkBoardB = control<wxButton>(ID_BUTTON32);
    EXPECT_TRUE(networkBoardB->IsShown());
    EXPECT_EQ(networkBoardB->GetPosition(), wxPoint(16, 208));
    EXPECT_EQ(networkBoardB->GetLabel(), "TOLMLINK-B");

    for (wxWindowID id : hiddenButtons)
        EXPECT_FALSE(control<wxButton>(id)->IsShown()) << id;

    const wxFont font = control<wxButton>(ID_BUTTON1)->GetFont();
    EXPECT_EQ(font.GetPointSize(), 10);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    // At 120 by 40 a button leaves gaps of 8 and 6 to its neighbours in the grid.
    EXPECT_EQ(control<wxButton>(ID_BUTTON1)->GetSize(), wxSize(120, 40));
}

TEST_P(StartupTest, ShowsTheParametersAsTheReductionLeavesThem) {
    const StartupCase& c = GetParam();
    startWindow(c.settingsFile);

    EXPECT_FALSE(control<wxCheckBox>(ID_CHECKBOX13)->GetValue());
    EXPECT_FALSE(control<wxButton>(ID_BUTTON20)->IsEnabled());
    EXPECT_EQ(control<wxButton>(ID_BUTTON20)->GetLabel(), textIn(c.language, 200));
    EXPECT_TRUE(control<wxTextCtrl>(ID_TEXTCTRL2)->IsEnabled());
    EXPECT_EQ(control<wxTextCtrl>(ID_TEXTCTRL2)->GetValue(), "1");

    auto* clockBox = control<wxCheckBox>(ID_CHECKBOX7);
    EXPECT_EQ(clockBox->GetLabel(), textIn(c.language, 141));
    EXPECT_FALSE(clockBox->GetValue());
    // These two stay visible but disabled while the box above is clear; the text field already
    // holds its value, checked below.
    for (wxWindowID id : {ID_STATICTEXT3, ID_TEXTCTRL4}) {
        EXPECT_TRUE(control<wxWindow>(id)->IsShown()) << id;
        EXPECT_FALSE(control<wxWindow>(id)->IsEnabled()) << id;
    }
    EXPECT_EQ(control<wxTextCtrl>(ID_TEXTCTRL4)->GetValue(), "-20");

    // Unlike the pair above, these are hidden altogether. They still exist, so the value of
    // ID_TEXTCTRL12 can be read.
    for (wxWindowID id : {ID_STATICTEXT13, ID_TEXTCTRL12, ID_STATICTEXT9, ID_COMBOBOX5})
        EXPECT_FALSE(control<wxWindow>(id)->IsShown()) << id;
    EXPECT_EQ(control<wxTextCtrl>(ID_TEXTCTRL12)->GetValue(), "");
    EXPECT_TRUE(control<wxGauge>(ID_GAUGE1)->IsShown());
    EXPECT_EQ(control<wxGauge>(ID_GAUGE1)->GetRange(), 100);
}

TEST_P(StartupTest, WritesNoSettings) {
    const StartupCase& c = GetParam();
    startWindow(c.settingsFile);
    frame_->Close();
    // Closing only schedules the frame for deletion. Once settle() has carried that out the weak
    // reference is null, and TearDown() then has no frame left to destroy.
    settle();
    EXPECT_FALSE(frame_);
    // In the NoSettingsFile case this shows that neither starting nor closing creates the file. In
    // the other cases the file given at the start must still be there.
    EXPECT_EQ(std::filesystem::exists(settingsPath()), c.settingsFile.has_value());
}

// The name of a case becomes the last part of the test's name, as in
// Languages/StartupTest.WritesNoSettings/English, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Languages, StartupTest, ::testing::ValuesIn(startupCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
