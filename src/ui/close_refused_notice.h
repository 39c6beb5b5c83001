#pragma once

#include <wx/dialog.h>

// Tells the user that the window stays open until the running procedure has
// ended. It is modeless: a modal box would hold the procedure, and with it
// the device on the other end of the link, until someone answers it.
class CloseRefusedNotice : public wxDialog {
  public:
    explicit CloseRefusedNotice(wxWindow* parent);

    // Shows the notice in the current language, in front.
    void showInFront();
    wxString text() const;

  private:
    class wxStaticText* text_ = nullptr;
};
