/*
 * Edits the parameters of the LAN connection to the panel and can try that connection out. Each
 * ShowModal first reloads the stored values and captions. Ok and Test share copyFieldsIntoLink,
 * which refuses bad entries before the link is touched; Ok then saves the fields and closes, while
 * Test runs the connection check and shows its notice. The choice of interface takes a separate
 * path and is passed on as soon as it is clicked.
 */
#include "ui/impostazioni_lan.h"

#include "link/lan_link.h"
#include "link/panel_link.h"
#include "net/lan_parameters.h"
#include "net/lan_settings.h"
#include "text/message_ids.h"
#include "ui/catalogue_text.h"
#include "ui/nvr_ip_list.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

const long impostazioni_lan::ID_STATICTEXT1 = wxNewId();
const long impostazioni_lan::ID_TEXTCTRL1 = wxNewId();
const long impostazioni_lan::ID_BUTTON4 = wxNewId();
const long impostazioni_lan::ID_STATICTEXT2 = wxNewId();
const long impostazioni_lan::ID_TEXTCTRL2 = wxNewId();
const long impostazioni_lan::ID_STATICTEXT3 = wxNewId();
const long impostazioni_lan::ID_TEXTCTRL3 = wxNewId();
const long impostazioni_lan::ID_STATICTEXT4 = wxNewId();
const long impostazioni_lan::ID_TEXTCTRL4 = wxNewId();
const long impostazioni_lan::ID_RADIOBOX1 = wxNewId();
const long impostazioni_lan::ID_BUTTON1 = wxNewId();
const long impostazioni_lan::ID_BUTTON2 = wxNewId();
const long impostazioni_lan::ID_BUTTON3 = wxNewId();

namespace {

// Positions in the radio box. They must match the order of the interfaces array in the
// constructor, because selections and captions are addressed by them.
constexpr int olderBoardItem = 0;
constexpr int newerBoardItem = 1;

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

// Fills two of the grid's three columns. The caller must add the third cell, a button or a spacer,
// before the next row, or the rows run into each other.
wxStaticText* addRow(wxWindow* parent, wxFlexGridSizer* grid, long labelId, const wxString& label,
                     wxTextCtrl* field) {
    auto* text = new wxStaticText(parent, labelId, label);
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(field, 1, wxEXPAND | wxALL, 5);
    return text;
}

} // namespace

// procedureRunning is called without a test at every opening and every Test click, so it must hold
// a callable: an empty std::function would throw.
impostazioni_lan::impostazioni_lan(wxWindow* parent, std::function<bool()> procedureRunning)
    : wxDialog(parent, wxID_ANY, "Aggiornamento da scheda LAN"),
      procedureRunning_(std::move(procedureRunning)) {
    auto* grid = new wxFlexGridSizer(3, wxSize(0, 0));
    grid->AddGrowableCol(1);
    hostField_ = new wxTextCtrl(this, ID_TEXTCTRL1, wxEmptyString, wxDefaultPosition, wxSize(220, -1));
    hostLabel_ = addRow(this, grid, ID_STATICTEXT1, "Url o indirizzo IP", hostField_);
    searchButton_ = new wxButton(this, ID_BUTTON4, "Search IP");
    grid->Add(searchButton_, 0, wxALL, 5);
    portField_ = new wxTextCtrl(this, ID_TEXTCTRL2);
    portLabel_ = addRow(this, grid, ID_STATICTEXT2, "Porta", portField_);
    grid->AddSpacer(0);
    userNameField_ = new wxTextCtrl(this, ID_TEXTCTRL3);
    userNameLabel_ = addRow(this, grid, ID_STATICTEXT3, "Nome utente", userNameField_);
    grid->AddSpacer(0);
    passwordField_ =
        new wxTextCtrl(this, ID_TEXTCTRL4, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    addRow(this, grid, ID_STATICTEXT4, "Password", passwordField_);
    grid->AddSpacer(0);

    const wxString interfaces[] = {"Netvora/K", "Netvora/R (rev. 5.10 o superiore)"};
    interfaceChoice_ = new wxRadioBox(this, ID_RADIOBOX1, "Interfaccia LAN", wxDefaultPosition, wxDefaultSize,
                                      2, interfaces, 1, wxRA_SPECIFY_COLS);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_BUTTON1, "Ok"), 0, wxALL, 5);
    testButton_ = new wxButton(this, ID_BUTTON2, "Test");
    buttons->Add(testButton_, 0, wxALL, 5);
    cancelButton_ = new wxButton(this, ID_BUTTON3, "Annulla");
    buttons->Add(cancelButton_, 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    column->Add(interfaceChoice_, 0, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(column);

    // Starts on the older board with the login controls off; prepareOpening changes this only when
    // the link needs a login.
    interfaceChoice_->SetSelection(olderBoardItem);
    enableLogin(false);
    boardList_ = new nvr_ip_list(this);

    Bind(wxEVT_BUTTON, &impostazioni_lan::onSearch, this, ID_BUTTON4);
    Bind(wxEVT_RADIOBOX, &impostazioni_lan::onInterfaceChosen, this, ID_RADIOBOX1);
    Bind(wxEVT_BUTTON, &impostazioni_lan::onOk, this, ID_BUTTON1);
    Bind(wxEVT_BUTTON, &impostazioni_lan::onTest, this, ID_BUTTON2);
    Bind(wxEVT_BUTTON, &impostazioni_lan::onCancel, this, ID_BUTTON3);
}

// Runs before each showing. It loads host, port and user name but not the password, so that field
// keeps whatever it held. The captions given in the constructor are replaced here from the
// catalogue.
void impostazioni_lan::prepareOpening() {
    const LanParameterFields stored = readLanParameterFields();
    hostField_->ChangeValue(wxString::FromUTF8(stored.host));
    portField_->ChangeValue(wxString::FromUTF8(stored.port));
    userNameField_->ChangeValue(wxString::FromUTF8(stored.userName));

    SetTitle(catalogueText(Msg::lanParameters));
    hostLabel_->SetLabel(catalogueText(Msg::hostLabel));
    portLabel_->SetLabel(catalogueText(Msg::portLabel));
    userNameLabel_->SetLabel(catalogueText(Msg::userNameLabel));
    interfaceChoice_->SetLabel(catalogueText(Msg::lanInterfaceLabel));
    interfaceChoice_->SetString(olderBoardItem, catalogueText(Msg::olderBoardChoice));
    interfaceChoice_->SetString(newerBoardItem, catalogueText(Msg::newerBoardChoice));
    cancelButton_->SetLabel(catalogueText(Msg::cancelButton));

    // SetSelection raises no radio box event, so onInterfaceChosen does not run and the login
    // controls have to be enabled by hand.
    if (lanLink().loginNeeded()) {
        interfaceChoice_->SetSelection(newerBoardItem);
        enableLogin(true);
    }
    // The button reflects the state at opening time only, so onTest asks again.
    testButton_->Enable(!procedureRunning_());
    // The catalogue captions can be wider or narrower than the previous ones, so the dialog is
    // laid out and sized again.
    Layout();
    Fit();
}

// Callers open the dialog through this method, which ensures that the fields and captions are
// current.
int impostazioni_lan::ShowModal() {
    prepareOpening();
    return wxDialog::ShowModal();
}

// Host, port and password stay editable for both boards; only the user name and the search depend
// on the newer one.
void impostazioni_lan::enableLogin(bool newerBoard) {
    userNameField_->Enable(newerBoard);
    userNameLabel_->Enable(newerBoard);
    searchButton_->Enable(newerBoard);
}

void impostazioni_lan::showBox(const wxString& text, int captionMessage) {
    wxMessageDialog(this, text, catalogueText(captionMessage), wxOK).ShowModal();
}

LanParameterFields impostazioni_lan::fieldsFromControls() const {
    return {utf8(hostField_->GetValue()), utf8(portField_->GetValue()), utf8(userNameField_->GetValue()),
            utf8(passwordField_->GetValue())};
}

// Returns false after telling the user why an entry was refused. The check covers all the fields
// before the copy starts, so a refusal leaves the link as it was.
bool impostazioni_lan::copyFieldsIntoLink() {
    const LanParameterFields fields = fieldsFromControls();
    if (const std::optional<EntryRefusal> refusal = refuseLanParameters(fields)) {
        showBox(wxString::FromUTF8(refusal->text()), Msg::errorCaption);
        return false;
    }
    copyLanParameters(fields, lanLink());
    return true;
}

void impostazioni_lan::onSearch(wxCommandEvent&) {
    {
        // The search keeps the window alive while it listens: no second click
        // may start another one, nor Ok or Cancel end the dialog, meanwhile.
        const wxBusyCursor busy;
        Disable();
        boardList_->fill();
        Enable();
    }
    // The inner block has ended by now, so the busy cursor is gone and the dialog is enabled again
    // before the user has to choose.
    boardList_->ShowModal();
    // Without a selection the host already entered stays.
    if (!boardList_->selectedIp().empty())
        hostField_->ChangeValue(boardList_->selectedIp());
}

// The choice goes to the link at once, without waiting for Ok, and Cancel does not take it back.
void impostazioni_lan::onInterfaceChosen(wxCommandEvent& event) {
    const bool newerBoard = event.GetSelection() == newerBoardItem;
    enableLogin(newerBoard);
    saveInterfaceKind(lanLink(), newerBoard);
}

void impostazioni_lan::onOk(wxCommandEvent&) {
    // On a refusal the dialog stays open with the entries intact, so they can be corrected.
    if (!copyFieldsIntoLink())
        return;
    saveLanParameters(fieldsFromControls());
    EndDialog(wxID_OK);
}

void impostazioni_lan::onTest(wxCommandEvent&) {
    // The running procedure is checked first, so the link's parameters are not changed underneath
    // it. A passed check copies the fields into the link even though they are not saved here, so
    // Cancel after a Test leaves the tested values in the link.
    if (procedureRunning_() || !copyFieldsIntoLink())
        return;
    Notice notice{};
    {
        // The link's pauses keep the window alive: no second click may start
        // another test, nor Ok change the board, until this one is done.
        const wxBusyCursor busy;
        Disable();
        // The result is kept in notice and shown only after the block, when the dialog is enabled
        // and the normal cursor is back.
        notice = testPanelConnection(panelLink());
        Enable();
    }
    wxString text = catalogueText(notice.message);
    // The detail is optional; when present it follows the catalogue message after a blank line.
    if (!notice.detail.empty())
        text += "\n\n" + wxString::FromUTF8(notice.detail);
    showBox(text, notice.caption);
}

// Closes without copying or saving the fields.
void impostazioni_lan::onCancel(wxCommandEvent&) {
    EndDialog(wxID_CANCEL);
}
