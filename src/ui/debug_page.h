#pragma once

#include <wx/panel.h>

#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxCommandEvent;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// Notebook page "Debug": the service staff's memory read and write tool.
// The page keeps its own control logic (modes, memory boxes, host list);
// its read and write commands are dispatched by the frame.
class DebugPage : public wxPanel {
  public:
    // The host list holds at most this many entries once a host is confirmed.
    static constexpr unsigned maxHosts = 20;

    explicit DebugPage(wxWindow* parent);

    // Appends the hosts saved in the settings behind the built-in one.
    void appendSavedHosts(const std::vector<std::string>& hosts);
    // Disables the network controls and enables the serial line; clears both modes.
    void enterSerialMode();

    bool directNetworkMode() const { return directNetworkMode_; }
    bool olderBoardMode() const { return olderBoardMode_; }

    // The page's own COM port ("Linea Seriale") and the "115200 bps" box.
    wxTextCtrl* serialLineField() const { return serialLineField_; }
    wxCheckBox* highSpeedBox() const { return highSpeedBox_; }

  private:
    void createDumpAndCommands();
    void createMemoryOptions();
    void createNetworkControls();
    void setNetworkControlsEnabled(bool enabled);

    void onNetworkModeToggled(wxCommandEvent& event);
    void onPowerSupplyToggled(wxCommandEvent& event);
    void onMemoryBoxToggled(wxCommandEvent& event);
    void onHostConfirmed(wxCommandEvent& event);

    wxTextCtrl* dump_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxStaticText* serialLineLabel_ = nullptr;
    wxTextCtrl* serialLineField_ = nullptr;
    wxTextCtrl* deviceField_ = nullptr;
    wxChoice* deviceList_ = nullptr;
    wxCheckBox* eepromBox_ = nullptr;
    wxCheckBox* externalFlashBox_ = nullptr;
    wxCheckBox* highSpeedBox_ = nullptr;
    wxCheckBox* directNetworkBox_ = nullptr;
    wxCheckBox* olderBoardBox_ = nullptr;
    wxComboBox* hostList_ = nullptr;
    wxComboBox* userList_ = nullptr;
    wxTextCtrl* passwordField_ = nullptr;
    wxComboBox* portList_ = nullptr;

    bool directNetworkMode_ = false;
    bool olderBoardMode_ = false;
};
