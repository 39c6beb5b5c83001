#pragma once

#include <wx/event.h>
#include <wx/string.h>

class wxTextCtrl;

// The log's context menu, "Copy" and "Save log…": what an installer sends to
// support when an update fails.
class LogContextMenu : public wxEvtHandler {
  public:
    explicit LogContextMenu(wxTextCtrl& log);
    ~LogContextMenu() override;

    // The selection, or the whole log when nothing is selected, to the clipboard.
    void copyToClipboard();
    // Asks for a file and writes the whole log into it (UTF-8).
    void saveWithDialog();
    // Writes the whole log to `path`; false when the file cannot be written.
    bool saveTo(const wxString& path) const;

  private:
    void onContextMenu(wxContextMenuEvent& event);

    wxTextCtrl& log_;
};
