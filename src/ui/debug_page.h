#pragma once

#include "service/debug_hosts.h"
#include "service/debug_page_view.h"
#include "ui/debug_page_sink.h"

#include <wx/panel.h>
#include <wx/timer.h>

#include <memory>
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
// The page keeps its own control logic (modes, memory boxes, host list, the
// continuous read's timer); its read and write commands are dispatched by the
// frame, which hands them the page as their DebugPageView.
class DebugPage : public wxPanel, public DebugPageView {
  public:
    // The host list holds at most this many entries once a host is confirmed.
    static constexpr unsigned maxHosts = DebugHosts::maxHosts;
    // The continuous read's first pause, and its pause after each read.
    static constexpr int firstReadDelayMs = 1000;
    static constexpr int nextReadDelayMs = 200;

    explicit DebugPage(wxWindow* parent);

    // The window's log, message boxes and event pump, for the page's commands.
    void setWindowSink(ProgressSink& window);

    // --- DebugPageView
    DebugPageInputs inputs() const override;
    std::string dumpText() const override;
    void replaceDump(const std::string& text) override;
    void clearDump() override;
    void appendDump(const std::string& text) override;
    void setCount(std::size_t count) override;
    void stopContinuousRead() override;
    ProgressSink& sink() override { return *sink_; }

    bool continuousReadTimerRunning() const { return continuousTimer_.IsRunning(); }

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
    void onContinuousReadToggled(wxCommandEvent& event);
    void onContinuousReadTick(wxTimerEvent& event);

    wxTextCtrl* dump_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxButton* readButton_ = nullptr;
    wxTextCtrl* addressField_ = nullptr;
    wxTextCtrl* countField_ = nullptr;
    wxTextCtrl* alignmentField_ = nullptr;
    wxCheckBox* textViewBox_ = nullptr;
    wxCheckBox* continuousReadBox_ = nullptr;
    wxCheckBox* positionScrambleBox_ = nullptr;
    wxCheckBox* frames128Box_ = nullptr;
    wxCheckBox* noProgrammingBox_ = nullptr;
    wxCheckBox* radioReceiverBox_ = nullptr;
    wxCheckBox* powerSupplyBox_ = nullptr;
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

    wxTimer continuousTimer_;
    std::unique_ptr<DebugPageSink> sink_;

    bool directNetworkMode_ = false;
    bool olderBoardMode_ = false;
};
