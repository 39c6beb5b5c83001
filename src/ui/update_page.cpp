/*
 * Builds the update page's controls from a button table and explicit calls, and relabels them when
 * the language changes. The constructor sets the font, then creates the buttons, then the
 * parameters. Outside service mode the rows not marked inEdition are skipped, and
 * buildHiddenControls() later walks the same table to add them. The table's buttons and "Search
 * panel" end up in procedureButtons_, which button() searches by id. The controls are children of
 * the page, which destroys them, so the stored pointers own nothing.
 */
#include "ui/update_page.h"

#include "text/message_catalogue.h"
#include "text/message_ids.h"
#include "ui/catalogue_text.h"
#include "ui/label_fit.h"
#include "ui/main_window_ids.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

using namespace MainWindowId;

namespace {

// Must differ from every catalogue message number, since labelOf() and applyLanguage() test it to
// tell the two kinds of label apart.
constexpr int fixedLabel = -1;

struct ProcedureButtonLayout {
    wxWindowID id;
    int message; // catalogue message of the label, or fixedLabel
    // Read only when message is fixedLabel; the other rows leave it null.
    const char* label;
    int x;
    int y;
    bool inEdition; // false: only service mode shows it
};

// The update buttons in their grid; the edition leaves the places of the
// service-mode buttons empty.
constexpr ProcedureButtonLayout procedureButtonLayouts[] = {
    {ID_BUTTON1, Msg::panelButton, nullptr, 16, 24, true},
    {ID_BUTTON5, Msg::expanderButton, nullptr, 144, 24, true},
    {ID_BUTTON13, Msg::gsmCommunicatorButton, nullptr, 272, 24, true},
    {ID_BUTTON15, Msg::saveCodesButton, nullptr, 400, 24, true},
    {ID_BUTTON7, Msg::voiceButton, nullptr, 16, 70, true},
    {ID_BUTTON8, Msg::transceiverButton, nullptr, 144, 70, false},
    {ID_BUTTON12, Msg::isolatorButton, nullptr, 272, 70, false},
    {ID_BUTTON16, Msg::restoreCodesButton, nullptr, 400, 70, true},
    {ID_BUTTON2, Msg::keypadButton, nullptr, 16, 116, true},
    {ID_BUTTON6, Msg::modemButton, nullptr, 144, 116, false},
    {ID_BUTTON11, Msg::sirenButton, nullptr, 272, 116, false},
    {ID_BUTTON31, fixedLabel, "Orbix\nRev1.11", 400, 116, false},
    {ID_BUTTON4, Msg::flushReaderButton, nullptr, 16, 162, true},
    {ID_BUTTON3, Msg::wallReaderButton, nullptr, 144, 162, true},
    {ID_BUTTON14, Msg::olderBoardButton, nullptr, 272, 162, true},
    {ID_BUTTON18, Msg::convertModelsButton, nullptr, 400, 162, false},
    {ID_BUTTON32, fixedLabel, "TOLMLINK-B", 16, 208, true},
    {ID_BUTTON17, fixedLabel, "Arvelo\nRev. 2.30", 144, 208, false},
    {ID_BUTTON22, fixedLabel, "Power\n rev1.00", 272, 208, false},
    {ID_BUTTON23, fixedLabel, "Alimentatore", 400, 208, false},
};
// Columns are 128 apart and rows 46, so this size leaves gaps of 8 and 6 pixels; a larger one
// needs new positions in the table.
const wxSize updateButtonSize(120, 40);

struct CatalogueLabel {
    wxWindowID id;
    int message;
};

// Controls outside the button grid whose label follows the language.
constexpr CatalogueLabel parameterLabels[] = {
    {ID_BUTTON19, Msg::searchPanelButton},     {ID_BUTTON20, Msg::lanParameters},
    {ID_STATICBOX1, Msg::parametersBox},       {ID_STATICTEXT1, Msg::serialPortLabel},
    {ID_CHECKBOX7, Msg::clockCompensationBox}, {ID_STATICTEXT3, Msg::clockDriftLabel},
    {ID_STATICTEXT9, Msg::languageLabel},
};

// The controls were laid out for the 8-point dialog font of the original platform.
wxFont pageFont() {
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

wxFont updateButtonFont() {
    // Tahoma is missing on most Linux desktops; the toolkit then picks its sans face.
    return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma");
}

wxString labelOf(const ProcedureButtonLayout& layout) {
    return layout.message == fixedLabel ? wxString::FromUTF8(layout.label) : catalogueText(layout.message);
}

// A control built hidden is never on screen, not even for a moment.
template <class Control, class... Arguments> Control* built(bool hidden, Arguments&&... arguments) {
    // The default constructor makes no native window, so Hide() can come before Create(), which
    // then builds it unshown.
    auto* control = new Control;
    if (hidden)
        control->Hide();
    control->Create(std::forward<Arguments>(arguments)...);
    return control;
}

} // namespace

UpdatePage::UpdatePage(wxWindow* parent, bool serviceMode) : wxPanel(parent, ID_PANEL1) {
    // Has to come first: child windows take their parent's font when they are created.
    SetFont(pageFont());
    createProcedureButtons(serviceMode);
    createParameters(serviceMode);
}

void UpdatePage::createProcedureButtons(bool serviceMode) {
    for (const ProcedureButtonLayout& layout : procedureButtonLayouts) {
        if (layout.inEdition || serviceMode)
            addProcedureButton(layout.id, labelOf(layout), wxPoint(layout.x, layout.y), false);
    }
    // The voice button's row is in the edition, so it is found in both modes.
    voiceButton_ = button(ID_BUTTON7);

    searchPanelButton_ = new wxButton(this, ID_BUTTON19, catalogueText(Msg::searchPanelButton),
                                      wxPoint(12, 338), wxSize(108, 20));
    // It has no table row, so it is added by hand for button() and the users of procedureButtons()
    // to find.
    procedureButtons_.push_back(searchPanelButton_);
}

void UpdatePage::addProcedureButton(wxWindowID id, const wxString& label, wxPoint at, bool hidden) {
    auto* button = built<wxButton>(hidden, this, id, label, at, updateButtonSize);
    button->SetFont(updateButtonFont());
    procedureButtons_.push_back(button);
}

void UpdatePage::createParameters(bool serviceMode) {
    gauge_ = new wxGauge(this, ID_GAUGE1, 100, wxPoint(8, 264), wxSize(528, 18), wxGA_HORIZONTAL);
    // The box is a sibling of the controls drawn inside it, so their positions are page
    // coordinates; its bottom is at 288 + 96 = 384.
    parametersBox_ = new wxStaticBox(this, ID_STATICBOX1, catalogueText(Msg::parametersBox), wxPoint(8, 288),
                                     wxSize(528, 96));

    serialPortLabel_ =
        new wxStaticText(this, ID_STATICTEXT1, catalogueText(Msg::serialPortLabel), wxPoint(16, 314));
    serialPortField_ = new wxTextCtrl(this, ID_TEXTCTRL2, "1", wxPoint(80, 312), wxSize(40, 16));
    lanCheckBox_ = new wxCheckBox(this, ID_CHECKBOX13, "Lan", wxPoint(136, 314));
    lanParametersButton_ = new wxButton(this, ID_BUTTON20, catalogueText(Msg::lanParameters),
                                        wxPoint(136, 338), wxSize(100, 20));
    // Matches the LAN box, which starts unchecked; the frame enables the button when the box is
    // ticked.
    lanParametersButton_->Disable();

    clockCompensationCheckBox_ =
        new wxCheckBox(this, ID_CHECKBOX7, catalogueText(Msg::clockCompensationBox), wxPoint(264, 314));
    clockDriftLabel_ =
        new wxStaticText(this, ID_STATICTEXT3, catalogueText(Msg::clockDriftLabel), wxPoint(264, 338));
    clockCorrectionField_ = new wxTextCtrl(this, ID_TEXTCTRL4, "-20", wxPoint(384, 336), wxSize(40, 21));

    if (serviceMode)
        createSerialNumberAndLanguage(false);
    fitLabels();

    log_ = new wxTextCtrl(this, ID_TEXTCTRL1, "", wxPoint(560, 8), wxSize(216, 376),
                          wxTE_MULTILINE | wxTE_READONLY);
}

// The language list stays hidden in both modes: the window follows the
// language of the settings file. The serial number shows in service mode.
void UpdatePage::createSerialNumberAndLanguage(bool hideSerialNumber) {
    languageLabel_ =
        built<wxStaticText>(true, this, ID_STATICTEXT9, catalogueText(Msg::languageLabel), wxPoint(432, 314));
    // Order matters: a position in this list is the catalogue's language index, both here and when
    // the frame handles a choice.
    const wxString languages[] = {"Italiano", "English"};
    languageChoice_ = built<wxChoice>(true, this, ID_COMBOBOX5, wxPoint(432, 336), wxSize(96, 21),
                                      int(WXSIZEOF(languages)), languages);
    // Hungarian, not in the list, leaves it unselected.
    const int language = MessageCatalogue::current();
    languageChoice_->SetSelection(language < int(languageChoice_->GetCount()) ? language : wxNOT_FOUND);

    serialNumberLabel_ =
        built<wxStaticText>(hideSerialNumber, this, ID_STATICTEXT13, "Serial Number", wxPoint(25, 364));
    // The field ends at 360 + 21 = 381, just inside the box's bottom at 384.
    serialNumberField_ =
        built<wxTextCtrl>(hideSerialNumber, this, ID_TEXTCTRL12, "", wxPoint(104, 360), wxSize(132, 21));
}

void UpdatePage::buildHiddenControls() {
    // This field is the last one createSerialNumberAndLanguage() sets, so it marks the work as
    // done. Service mode sets it in the constructor, so there the call does nothing.
    if (serialNumberField_)
        return;
    for (const ProcedureButtonLayout& layout : procedureButtonLayouts) {
        // The exact complement of the rows built by the constructor outside service mode, so no
        // row is built twice.
        if (!layout.inEdition)
            addProcedureButton(layout.id, labelOf(layout), wxPoint(layout.x, layout.y), true);
    }
    createSerialNumberAndLanguage(true);
    // The serial number label is new here, and the constructor's fitting skipped it.
    fitLabels();
}

void UpdatePage::applyLanguage() {
    for (const ProcedureButtonLayout& layout : procedureButtonLayouts) {
        // Null for rows not built yet; those take the language current when buildHiddenControls()
        // creates them.
        if (wxButton* built = button(layout.id); built && layout.message != fixedLabel)
            built->SetLabel(catalogueText(layout.message));
    }
    for (const CatalogueLabel& label : parameterLabels) {
        if (wxWindow* control = FindWindow(label.id))
            control->SetLabel(catalogueText(label.message));
    }
    fitLabels();
}

// The labels keep their stated positions and give way where a language's
// text is longer than the room before the next control.
void UpdatePage::fitLabels() {
    // These two repeat positions from createParameters() and must move with them: the limits
    // passed below are 336 and 382.
    constexpr int secondRow = 338;     // "Search panel", "LAN Parameters", the drift label
    constexpr int parametersEnd = 384; // the bottom of the "Parameters" box
    fitLabel(serialPortLabel_, serialPortField_, secondRow - 2);
    fitLabel(clockDriftLabel_, clockCorrectionField_, parametersEnd - 2);
    if (serialNumberLabel_)
        fitLabel(serialNumberLabel_, serialNumberField_, parametersEnd - 2);
}

// Searches by id because the vector's order depends on the mode: outside service mode the hidden
// buttons come after "Search panel". Gives nullptr for an unknown id or a button not built yet.
wxButton* UpdatePage::button(wxWindowID id) const {
    auto found = std::find_if(procedureButtons_.begin(), procedureButtons_.end(),
                              [id](const wxButton* b) { return b->GetId() == id; });
    return found == procedureButtons_.end() ? nullptr : *found;
}
