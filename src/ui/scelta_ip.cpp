/*
 * Asks for the address, port and password of an older network board. Each modal opening first
 * loads the stored address and port into the controls. OK collects the entries, has them checked
 * and, if they are accepted, passes them to the shared LAN link before closing; refused entries
 * leave the dialog open. Cancel closes without touching the link.
 */
#include "ui/scelta_ip.h"

#include "link/lan_link.h"
#include "text/message_ids.h"
#include "ui/catalogue_text.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const long scelta_ip::ID_TEXTCTRL1 = wxNewId();
const long scelta_ip::ID_TEXTCTRL2 = wxNewId();
const long scelta_ip::ID_TEXTCTRL3 = wxNewId();
const long scelta_ip::ID_TEXTCTRL4 = wxNewId();
const long scelta_ip::ID_TEXTCTRL5 = wxNewId();
const long scelta_ip::ID_TEXTCTRL6 = wxNewId();
const long scelta_ip::ID_BUTTON1 = wxNewId();
const long scelta_ip::ID_BUTTON2 = wxNewId();

namespace {

// The -1 leaves the height to the toolkit.
const wxSize addressFieldSize(40, -1);

} // namespace

scelta_ip::scelta_ip(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Netvora/K IP address") {
    auto* address = new wxBoxSizer(wxHORIZONTAL);
    address->Add(new wxStaticText(this, wxID_ANY, "Address"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Indexed in step with addressFields_, so it needs an id for every field, in order from left
    // to right.
    const long ids[] = {ID_TEXTCTRL1, ID_TEXTCTRL2, ID_TEXTCTRL3, ID_TEXTCTRL4};
    for (std::size_t i = 0; i < addressFields_.size(); ++i) {
        if (i > 0)
            address->Add(new wxStaticText(this, wxID_ANY, "."), 0, wxALIGN_BOTTOM | wxBOTTOM, 5);
        addressFields_[i] = new wxTextCtrl(this, ids[i], wxEmptyString, wxDefaultPosition, addressFieldSize);
        address->Add(addressFields_[i], 0, wxALL, 2);
    }

    // Two columns filled row by row, so each label has to be added just before its field.
    auto* grid = new wxFlexGridSizer(2, wxSize(0, 0));
    portField_ = new wxTextCtrl(this, ID_TEXTCTRL5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Port"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(portField_, 0, wxALL, 5);
    passwordField_ =
        new wxTextCtrl(this, ID_TEXTCTRL6, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    grid->Add(new wxStaticText(this, wxID_ANY, "Password"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(passwordField_, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_BUTTON1, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_BUTTON2, "OK"), 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(address, 0, wxALL, 5);
    column->Add(grid, 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(column);

    // The buttons have ids of their own instead of wxID_OK and wxID_CANCEL, so the dialog's
    // built-in handling does not apply and both need a handler here.
    Bind(wxEVT_BUTTON, &scelta_ip::onCancel, this, ID_BUTTON1);
    Bind(wxEVT_BUTTON, &scelta_ip::onOk, this, ID_BUTTON2);
}

// Fills address and port only. The password is not reloaded, so text typed earlier into the same
// dialog object stays. ChangeValue, unlike SetValue, sends no text event.
void scelta_ip::prepareOpening() {
    const OlderBoardAddressFields stored = readOlderBoardAddressFields();
    for (std::size_t i = 0; i < addressFields_.size(); ++i)
        addressFields_[i]->ChangeValue(wxString::FromUTF8(stored.address[i]));
    portField_->ChangeValue(wxString::FromUTF8(stored.port));
}

// Reloading here drops address and port edits left over from an opening that was cancelled.
int scelta_ip::ShowModal() {
    prepareOpening();
    return wxDialog::ShowModal();
}

// Takes the texts exactly as typed, as UTF-8; judging them is left to refuseOlderBoardAddress.
OlderBoardAddressFields scelta_ip::fieldsFromControls() const {
    OlderBoardAddressFields fields;
    for (std::size_t i = 0; i < addressFields_.size(); ++i)
        fields.address[i] = addressFields_[i]->GetValue().utf8_string();
    fields.port = portField_->GetValue().utf8_string();
    fields.password = passwordField_->GetValue().utf8_string();
    return fields;
}

void scelta_ip::onOk(wxCommandEvent&) {
    const OlderBoardAddressFields fields = fieldsFromControls();
    // A refusal carries its own message. Returning without EndDialog keeps the dialog and its
    // entries, so the user can correct them.
    if (const std::optional<EntryRefusal> refusal = refuseOlderBoardAddress(fields)) {
        wxMessageDialog(this, wxString::FromUTF8(refusal->text()), catalogueText(Msg::errorCaption), wxOK)
            .ShowModal();
        return;
    }
    // Has to happen before the dialog closes, because the function that opened it reads the link's
    // flag as soon as ShowModal returns. This overload takes the entries and the link; the one
    // that takes a dialog is that opening function.
    confirmOlderBoardAddress(fields, lanLink());
    EndDialog(wxID_OK);
}

// The link is left alone, so a confirmation flag cleared before the opening stays false and the
// update does not run.
void scelta_ip::onCancel(wxCommandEvent&) {
    EndDialog(wxID_CANCEL);
}
