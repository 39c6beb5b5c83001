#pragma once

#include <wx/panel.h>

#include <string>

class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Notebook page "Comandi": the scenario read of the GSM communicator and the
// brand-specific commands. Its buttons are dispatched by the frame.
class CommandsPage : public wxPanel {
  public:
    explicit CommandsPage(wxWindow* parent);

    // Brand index 0, 1 or 2 of the brand list, for the brand buttons.
    int brandIndex() const;
    // The label where the brand search shows the brand it found ("Versione" until then).
    wxStaticText* versionLabel() const { return versionLabel_; }

    // The user code for the scenario read, as typed ("Codice:").
    std::string scenarioCode() const;
    // Shows the scenario's name read (UTF-8) in the "Scenario:" value label.
    void showScenario(const std::string& name);

  private:
    wxTextCtrl* codeField_ = nullptr;
    wxStaticText* scenarioLabel_ = nullptr;
    wxChoice* brandList_ = nullptr;
    wxStaticText* versionLabel_ = nullptr;
};
