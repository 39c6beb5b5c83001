#pragma once

#include "app/procedure_context.h"
#include "ui/log_context_menu.h"
#include "ui/procedure_table.h"
#include "ui/window_progress_sink.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

class CloseRefusedNotice;
class CommandsPage;
class DebugPage;
class impostazioni_lan;
class scelta_ip;
class UpdatePage;
class update_arv;
class update_nvr;
class wxBookCtrlEvent;
class wxNotebook;

// The program's only window. It builds its pages, connects their controls
// and dispatches them: procedures run through procedureTable() with the
// window's ProgressSink and a ProcedureContext filled from the controls.
class vesta_updateFrame : public wxFrame {
  public:
    // In service mode (the --service option, or /parametri/service=1 in the
    // settings file) the window keeps its "Debug" and "Comandi" pages, the
    // hidden update buttons and the serial number field.
    explicit vesta_updateFrame(wxWindow* parent, bool serviceMode = false);
    ~vesta_updateFrame() override;

    // Runs a procedure on this thread: fills the context, calls it, and
    // afterwards writes back the port or brand it may have found. A control
    // whose procedure is not in this build logs that it is missing.
    void runProcedure(const ProcedureEntry& entry);
    bool procedureRunning() const { return procedureRunning_; }
    bool serviceMode() const { return serviceMode_; }

    // A close the user cannot be asked about (SIGTERM): now, or once the
    // running procedure and any modal dialog have ended.
    void closeWhenIdle();

    ProgressSink& progressSink() { return *sink_; }
    LogContextMenu& logMenu() { return *logMenu_; }
    // The notice of a refused close; nullptr until a close was refused.
    CloseRefusedNotice* closeRefusedNotice() const { return closeRefusedNotice_; }
    ProcedureContext& procedureContext() { return context_; }
    // The LAN settings dialog, created once on first use.
    impostazioni_lan& lanDialog();

  private:
    // What the start reads from the settings file before it builds the pages.
    struct StartupSettings {
        int languageIndex = 0;
        std::vector<std::string> hosts; // the "Debug" page's saved addresses
    };

    void createPages();
    void connectControls();
    static StartupSettings readStartupSettings();
    void applyStartupSettings(const StartupSettings& settings);
    void applyLanguage(int languageIndex);
    void showLanguage();
    void reduceToEdition();
    void readContextFromControls();
    void writeBackResults(int portBefore);
    void logNotAvailable(wxWindowID controlId);
    bool busy() const;

    void onProcedureControl(wxCommandEvent& event);
    void onVoiceButton(wxCommandEvent& event);
    void onHighSpeedBox(wxCommandEvent& event);
    void onLanParameters(wxCommandEvent& event);
    void onOlderBoardButton(wxCommandEvent& event);
    void onFtpUpgrade(wxCommandEvent& event);
    void onLanToggled(wxCommandEvent& event);
    void onClockCompensationToggled(wxCommandEvent& event);
    void onLanguageChosen(wxCommandEvent& event);
    void onPageChanged(wxBookCtrlEvent& event);
    void onSecondTick(wxTimerEvent& event);
    void onFirstIdle(wxIdleEvent& event);
    void onClose(wxCloseEvent& event);

    wxNotebook* notebook_ = nullptr;
    UpdatePage* updatePage_ = nullptr;
    DebugPage* debugPage_ = nullptr;
    CommandsPage* commandsPage_ = nullptr;
    impostazioni_lan* lanDialog_ = nullptr;
    scelta_ip* olderBoardAddressDialog_ = nullptr;
    update_nvr* boardUpgradeDialog_ = nullptr;
    update_arv* keypadUpgradeDialog_ = nullptr;
    wxTimer secondTimer_;

    ProcedureContext context_;
    std::unique_ptr<WindowProgressSink> sink_;
    std::unique_ptr<LogContextMenu> logMenu_;
    CloseRefusedNotice* closeRefusedNotice_ = nullptr;
    bool serviceMode_ = false;
    bool windowReady_ = false;
    bool procedureRunning_ = false;
    bool closePending_ = false;
};

// True when the settings file asks for service mode (/parametri/service=1).
bool serviceModeInSettings();

// The window title: message 128 and " BREVANO", marked in a build that
// carries placeholder firmware.
wxString editionTitle();
