#pragma once

#include <wx/panel.h>
#include <wx/string.h>

#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxGauge;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

// Notebook page 0: one button per update procedure, the parameters those
// procedures read, the gauge and the log. It only builds and labels its
// controls; the frame connects them.
class UpdatePage : public wxPanel {
  public:
    // In service mode every control is built at once. Otherwise the controls
    // the edition never shows (nine procedure buttons, the serial number and
    // the language list) wait for buildHiddenControls(), so that the window
    // is on screen sooner; until then their accessors give nullptr.
    UpdatePage(wxWindow* parent, bool serviceMode);
    // Builds the controls left out above, hidden; once only.
    void buildHiddenControls();

    // Sets every label that has a catalogue message, in the current language.
    void applyLanguage();

    // The procedure buttons built so far, hidden ones included, and "Search panel".
    const std::vector<wxButton*>& procedureButtons() const { return procedureButtons_; }
    wxButton* button(wxWindowID id) const;

    wxButton* voiceButton() const { return voiceButton_; }
    wxButton* searchPanelButton() const { return searchPanelButton_; }
    wxButton* lanParametersButton() const { return lanParametersButton_; }
    wxCheckBox* lanCheckBox() const { return lanCheckBox_; }
    wxStaticText* serialPortLabel() const { return serialPortLabel_; }
    wxTextCtrl* serialPortField() const { return serialPortField_; }
    wxCheckBox* clockCompensationCheckBox() const { return clockCompensationCheckBox_; }
    wxStaticText* clockDriftLabel() const { return clockDriftLabel_; }
    wxTextCtrl* clockCorrectionField() const { return clockCorrectionField_; }
    wxStaticText* languageLabel() const { return languageLabel_; }
    wxChoice* languageChoice() const { return languageChoice_; }
    wxStaticText* serialNumberLabel() const { return serialNumberLabel_; }
    wxTextCtrl* serialNumberField() const { return serialNumberField_; }
    wxGauge* gauge() const { return gauge_; }
    wxTextCtrl* log() const { return log_; }

  private:
    void createProcedureButtons(bool serviceMode);
    void addProcedureButton(wxWindowID id, const wxString& label, wxPoint at, bool hidden);
    void createParameters(bool serviceMode);
    void createSerialNumberAndLanguage(bool hideSerialNumber);
    void fitLabels();

    std::vector<wxButton*> procedureButtons_;
    wxButton* voiceButton_ = nullptr;
    wxButton* searchPanelButton_ = nullptr;
    wxButton* lanParametersButton_ = nullptr;
    wxCheckBox* lanCheckBox_ = nullptr;
    wxStaticBox* parametersBox_ = nullptr;
    wxStaticText* serialPortLabel_ = nullptr;
    wxTextCtrl* serialPortField_ = nullptr;
    wxCheckBox* clockCompensationCheckBox_ = nullptr;
    wxStaticText* clockDriftLabel_ = nullptr;
    wxTextCtrl* clockCorrectionField_ = nullptr;
    wxStaticText* languageLabel_ = nullptr;
    wxChoice* languageChoice_ = nullptr;
    wxStaticText* serialNumberLabel_ = nullptr;
    wxTextCtrl* serialNumberField_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxTextCtrl* log_ = nullptr;
};
