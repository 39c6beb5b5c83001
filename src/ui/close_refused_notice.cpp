/*
 * Builds a small dialog with one text and an OK button, which is kept and shown again whenever a
 * close is refused.
 */
#include "ui/close_refused_notice.h"

#include "text/message_ids.h"
#include "ui/catalogue_text.h"
#include "ui/window_texts.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CloseRefusedNotice::CloseRefusedNotice(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, catalogueText(Msg::warningCaption)) {
    auto* layout = new wxBoxSizer(wxVERTICAL);
    text_ = new wxStaticText(this, wxID_ANY, closeRefusedText());
    layout->Add(text_, wxSizerFlags().Border(wxALL, 16));
    layout->Add(CreateStdDialogButtonSizer(wxOK), wxSizerFlags().Expand().Border(wxALL, 8));
    SetSizerAndFit(layout);
}

void CloseRefusedNotice::showInFront() {
    // The title and text are fetched again because the language may have changed since
    // construction. Fit comes before centring, as the new text can change the dialog's size.
    SetTitle(catalogueText(Msg::warningCaption));
    text_->SetLabel(closeRefusedText());
    Fit();
    CentreOnParent();
    Show();
    Raise();
}

wxString CloseRefusedNotice::text() const {
    return text_->GetLabel();
}
