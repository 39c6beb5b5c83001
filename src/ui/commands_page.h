#pragma once

#include <wx/panel.h>

class wxChoice;
class wxStaticText;

// Notebook page "Comandi": the scenario read of the GSM communicator and the
// brand-specific commands. Its buttons are dispatched by the frame.
class CommandsPage : public wxPanel {
  public:
    explicit CommandsPage(wxWindow* parent);

    // Brand index 0, 1 or 2 of the brand list, for the brand buttons.
    int brandIndex() const;
    // The label where the brand search shows the brand it found ("Versione" until then).
    wxStaticText* versionLabel() const { return versionLabel_; }

  private:
    wxChoice* brandList_ = nullptr;
    wxStaticText* versionLabel_ = nullptr;
};
