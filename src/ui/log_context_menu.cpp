/*
 * Gives a text control a context menu that copies its text or saves it to a file. The object binds
 * itself to the control when built and unbinds when destroyed, so the control must outlive it. The
 * menu handler waits for the choice and then calls copyToClipboard or saveWithDialog, which leaves
 * the writing to saveTo and turns its failure into an error box.
 */
#include "ui/log_context_menu.h"

#include "text/message_ids.h"
#include "ui/catalogue_text.h"
#include "ui/window_texts.h"

#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace {

// Starts above wxID_HIGHEST to keep clear of the toolkit's own ids.
enum MenuItem { copyItem = wxID_HIGHEST + 1, saveItem };

} // namespace

LogContextMenu::LogContextMenu(wxTextCtrl& log) : log_(log) {
    log_.Bind(wxEVT_CONTEXT_MENU, &LogContextMenu::onContextMenu, this);
}

LogContextMenu::~LogContextMenu() {
    log_.Unbind(wxEVT_CONTEXT_MENU, &LogContextMenu::onContextMenu, this);
}

void LogContextMenu::onContextMenu(wxContextMenuEvent&) {
    wxMenu menu;
    menu.Append(copyItem, copyLogText());
    menu.Append(saveItem, saveLogText());
    switch (log_.GetPopupMenuSelectionFromUser(menu)) {
    case copyItem:
        copyToClipboard();
        break;
    case saveItem:
        saveWithDialog();
        break;
    // Reached when the menu is dismissed without a choice.
    default:
        break;
    }
}

void LogContextMenu::copyToClipboard() {
    const wxString selected = log_.GetStringSelection();
    const wxString text = selected.empty() ? log_.GetValue() : selected;
    wxClipboardLocker locker;
    // The locker holds the clipboard open until the function returns; if it could not be opened,
    // nothing is copied. The clipboard takes ownership of the data object.
    if (!!locker)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

void LogContextMenu::saveWithDialog() {
    const wxString suggested = wxDateTime::Now().Format("vesta_update-%Y%m%d-%H%M%S.txt");
    wxFileDialog dialog(log_.GetParent(), saveLogText(), wxEmptyString, suggested, "*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!saveTo(dialog.GetPath()))
        wxMessageDialog(log_.GetParent(), logNotSavedText(dialog.GetPath()), catalogueText(Msg::errorCaption),
                        wxOK | wxICON_ERROR)
            .ShowModal();
}

bool LogContextMenu::saveTo(const wxString& path) const {
    wxLogNull quiet; // the caller tells the user in the program's own words
    // Binary mode keeps line ends untranslated, so the bytes written are exactly those of the
    // text.
    wxFFile file(path, "wb");
    if (!file.IsOpened())
        return false;
    const std::string text = log_.GetValue().utf8_string();
    // Close counts towards success because buffered data may reach the disk, and fail, only there.
    return file.Write(text.data(), text.size()) == text.size() && file.Close();
}
