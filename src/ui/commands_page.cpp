/*
 * Lays out the commands page at fixed positions and gives the frame access to what the user
 * entered and to the labels that show results. No button is bound here: their events travel up to
 * the parent windows, which tell them apart by id. The controls belong to the page as their
 * parent, so the stored pointers are not deleted.
 */
#include "ui/commands_page.h"

#include "ui/main_window_ids.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace MainWindowId;

namespace {

struct BrandButton {
    wxWindowID id;
    const char* label;
};

// Each runs one update for the brand chosen in the list.
constexpr BrandButton brandButtons[] = {
    {ID_BUTTON26, "Centrale"},   {ID_BUTTON27, "Tastiere"}, {ID_BUTTON28, "Lett. Par."},
    {ID_BUTTON29, "Lett. Fru."}, {ID_BUTTON30, "Expander"}, {ID_BUTTON33, "Gale"},
    {ID_BUTTON34, "Pylon"},
};

} // namespace

CommandsPage::CommandsPage(wxWindow* parent) : wxPanel(parent, ID_PANEL3) {
    new wxButton(this, ID_BUTTON24, "Lettura scenario PYLON", wxPoint(16, 16), wxSize(180, 28));
    new wxStaticText(this, ID_STATICTEXT10, "Codice:", wxPoint(212, 22));
    codeField_ = new wxTextCtrl(this, ID_TEXTCTRL3, "0001", wxPoint(272, 18), wxSize(60, 24));
    new wxStaticText(this, ID_STATICTEXT2, "Scenario:", wxPoint(348, 22));
    scenarioLabel_ = new wxStaticText(this, ID_STATICTEXT11, "N.C.", wxPoint(420, 22));

    new wxButton(this, ID_BUTTON25, "Rileva versione", wxPoint(16, 64), wxSize(180, 28));
    versionLabel_ = new wxStaticText(this, ID_STATICTEXT12, "Versione", wxPoint(212, 70));

    // brandIndex() returns the position in this list, so the order is part of its meaning: Brevano
    // is 1.
    const wxString brands[] = {"Corvane", "Brevano", "Kelda"};
    brandList_ = new wxChoice(this, ID_COMBOBOX6, wxPoint(16, 112), wxSize(92, 28), WXSIZEOF(brands), brands);
    // A choice starts with nothing selected and would report -1; this makes brandIndex() valid
    // from the start.
    brandList_->SetSelection(0);

    int x = 124;
    for (const BrandButton& brand : brandButtons) {
        new wxButton(this, brand.id, brand.label, wxPoint(x, 112), wxSize(90, 28));
        // 90 for the button and 8 for the gap: the seven buttons start at 124, 222 and so on up to
        // 712.
        x += 98;
    }
}

int CommandsPage::brandIndex() const {
    return brandList_->GetSelection();
}

std::string CommandsPage::scenarioCode() const {
    return codeField_->GetValue().utf8_string();
}

void CommandsPage::showScenario(const std::string& name) {
    scenarioLabel_->SetLabel(wxString::FromUTF8(name));
}
