#include "ui/vesta_update_frame.h"

#include "app/settings.h"
#include "images/brand_table.h"
#include "images/placeholder_items.h"
#include "link/support_trace_session.h"
#include "panel/high_speed_switch.h"
#include "text/message_ids.h"
#include "text/program_texts.h"
#include "ui/catalogue_text.h"
#include "ui/close_refused_notice.h"
#include "ui/commands_page.h"
#include "ui/core_hooks.h"
#include "ui/debug_page.h"
#include "ui/impostazioni_lan.h"
#include "ui/main_window_ids.h"
#include "ui/older_board_address_step.h"
#include "ui/scelta_ip.h"
#include "ui/update_arv.h"
#include "ui/update_nvr.h"
#include "ui/update_page.h"
#include "ui/window_texts.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace MainWindowId;

namespace {

const wxSize fullNotebookSize(1047, 614);
const wxSize editionWindowSize(800, 450);
const wxSize editionNotebookSize(790, 430);
constexpr std::size_t brevanoBrandRow = 1;
constexpr const char* serviceModeKey = "/parametri/service";

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

// A port field as a decimal number; anything else is port 0, which no map
// names. A number beyond int stays out of range instead of wrapping to a real port.
int portNumberIn(const wxTextCtrl* field) {
    long port = 0;
    if (!field->GetValue().ToLong(&port))
        return 0;
    return static_cast<int>(std::clamp<long>(port, INT_MIN, INT_MAX));
}

// The network dialogs are built on first use: the start does not need them.
template <class Dialog> Dialog& builtOnFirstUse(Dialog*& dialog, wxWindow* parent) {
    if (!dialog)
        dialog = new Dialog(parent);
    return *dialog;
}

} // namespace

vesta_updateFrame::vesta_updateFrame(wxWindow* parent, bool serviceMode)
    : wxFrame(parent, wxID_ANY, wxEmptyString), secondTimer_(this, ID_TIMER1),
      serviceMode_(serviceMode || serviceModeInSettings()) {
    // The pages are built in the language of the settings, so that no label is made twice.
    const StartupSettings settings = readStartupSettings();
    MessageCatalogue::select(settings.languageIndex);
    createPages();
    sink_ = std::make_unique<WindowProgressSink>(*this, *updatePage_, context_);
    logMenu_ = std::make_unique<LogContextMenu>(*updatePage_->log());
    if (debugPage_)
        debugPage_->setWindowSink(*sink_);
    connectControls();
    secondTimer_.Start(1000);

    updatePage_->clockDriftLabel()->Disable();
    updatePage_->clockCorrectionField()->Disable();
    applyStartupSettings(settings);
    if (debugPage_)
        debugPage_->enterSerialMode();
    if (!serviceMode_) {
        reduceToEdition();
        Bind(wxEVT_IDLE, &vesta_updateFrame::onFirstIdle, this);
    }
    windowReady_ = true;

    setLinkProgressSink(*sink_);
    loadLanSettings();
    // The link is the process's: its LAN flag follows the box from the start.
    setLanLinkMode(updatePage_->lanCheckBox()->GetValue());
    selectBrand(brevanoBrandRow);
    updatePage_->button(ID_BUTTON32)->SetLabel("TOLMLINK-B");
    Centre();
}

vesta_updateFrame::~vesta_updateFrame() {
    secondTimer_.Stop();
    releaseLinkProgressSink(*sink_);
}

void vesta_updateFrame::createPages() {
    // The notebook sits on a plain panel so that it keeps its own size inside the frame.
    auto* background = new wxPanel(this);
    notebook_ = new wxNotebook(background, ID_NOTEBOOK1, wxPoint(0, 0), fullNotebookSize);
    updatePage_ = new UpdatePage(notebook_, serviceMode_);
    notebook_->AddPage(updatePage_, catalogueText(Msg::updatesPage), true);
    // The edition removes the service pages at once: only service mode builds them.
    if (serviceMode_) {
        debugPage_ = new DebugPage(notebook_);
        commandsPage_ = new CommandsPage(notebook_);
        notebook_->AddPage(debugPage_, "Debug");
        notebook_->AddPage(commandsPage_, "Comandi");
    }
    SetClientSize(fullNotebookSize);
}

void vesta_updateFrame::connectControls() {
    for (const ProcedureEntry& entry : procedureTable()) {
        if (entry.controlId == ID_BUTTON7 || entry.controlId == ID_CHECKBOX11 ||
            entry.controlId == ID_BUTTON14 || entry.controlId == ID_BUTTON17 ||
            entry.controlId == ID_BUTTON32)
            continue;
        Bind(wxEVT_BUTTON, &vesta_updateFrame::onProcedureControl, this, entry.controlId);
        Bind(wxEVT_CHECKBOX, &vesta_updateFrame::onProcedureControl, this, entry.controlId);
    }
    Bind(wxEVT_BUTTON, &vesta_updateFrame::onVoiceButton, this, ID_BUTTON7);
    Bind(wxEVT_CHECKBOX, &vesta_updateFrame::onHighSpeedBox, this, ID_CHECKBOX11);
    Bind(wxEVT_BUTTON, &vesta_updateFrame::onOlderBoardButton, this, ID_BUTTON14);
    Bind(wxEVT_BUTTON, &vesta_updateFrame::onLanParameters, this, ID_BUTTON20);
    Bind(wxEVT_BUTTON, &vesta_updateFrame::onFtpUpgrade, this, ID_BUTTON17);
    Bind(wxEVT_BUTTON, &vesta_updateFrame::onFtpUpgrade, this, ID_BUTTON32);
    Bind(wxEVT_CHECKBOX, &vesta_updateFrame::onLanToggled, this, ID_CHECKBOX13);
    Bind(wxEVT_CHECKBOX, &vesta_updateFrame::onClockCompensationToggled, this, ID_CHECKBOX7);
    Bind(wxEVT_CHOICE, &vesta_updateFrame::onLanguageChosen, this, ID_COMBOBOX5);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &vesta_updateFrame::onPageChanged, this, ID_NOTEBOOK1);
    Bind(wxEVT_TIMER, &vesta_updateFrame::onSecondTick, this, ID_TIMER1);
    Bind(wxEVT_CLOSE_WINDOW, &vesta_updateFrame::onClose, this);
}

vesta_updateFrame::StartupSettings vesta_updateFrame::readStartupSettings() {
    long language = 0;
    StartupSettings startup;
    if (Settings::exists()) {
        Settings settings(Settings::mainWindowApp);
        language = settings.readInt("/parametri/lingua", 0);
        // A hand-edited count must not make start-up read without end.
        const long hostCount =
            std::clamp<long>(settings.readInt("/ip_address/Count", 0), 0, DebugPage::maxHosts);
        for (long i = 0; i < hostCount; ++i) {
            const std::string key = "/ip_address/IP_" + std::to_string(i);
            if (settings.hasKey(key))
                startup.hosts.push_back(settings.readText(key));
        }
    }
    startup.languageIndex = languageIndexFrom(language);
    return startup;
}

void vesta_updateFrame::applyStartupSettings(const StartupSettings& settings) {
    showLanguage();
    sink_->log(ProgramText::settingsFileNote(Settings::path(), checkSettingsFile(Settings::path())));
    if (debugPage_)
        debugPage_->appendSavedHosts(settings.hosts);
}

void vesta_updateFrame::applyLanguage(int languageIndex) {
    MessageCatalogue::select(languageIndex);
    updatePage_->applyLanguage();
    showLanguage();
}

// The window's texts outside the page's controls, in the catalogue's language.
void vesta_updateFrame::showLanguage() {
    notebook_->SetPageText(0, catalogueText(Msg::updatesPage));
    SetTitle(editionTitle());
    sink_->clearLog();
}

// This edition shows one page with twelve procedure buttons. The "Debug" and
// "Comandi" pages were never built, the page's other controls are built
// hidden once the window is on screen (createPages, onFirstIdle).
void vesta_updateFrame::reduceToEdition() {
    SetSize(editionWindowSize);
    notebook_->SetSize(editionNotebookSize);

    updatePage_->clockDriftLabel()->Show();
    updatePage_->clockCorrectionField()->Show();
}

void vesta_updateFrame::onFirstIdle(wxIdleEvent& event) {
    Unbind(wxEVT_IDLE, &vesta_updateFrame::onFirstIdle, this);
    updatePage_->buildHiddenControls();
    event.Skip();
}

bool serviceModeInSettings() {
    return Settings::exists() && Settings(Settings::mainWindowApp).readInt(serviceModeKey, 0) == 1;
}

wxString editionTitle() {
    wxString title = catalogueText(Msg::windowTitle) + " BREVANO";
    if (ImageCatalogue::carriesPlaceholders())
        title += wxString::FromUTF8(ProgramText::demoBuildMark());
    return title;
}

void vesta_updateFrame::runProcedure(const ProcedureEntry& entry) {
    // A handler reached while a procedure waits must not start a second one.
    if (procedureRunning_)
        return;
    if (!entry.run) {
        logNotAvailable(entry.controlId);
        return;
    }
    readContextFromControls();
    const int portBefore = context_.portNumber;
    procedureRunning_ = true;
    entry.run(*sink_, context_);
    procedureRunning_ = false;
    // A procedure that returned without ending must not leave the buttons locked.
    if (sink_->procedureBegun())
        sink_->endProcedure();
    endProcedureTrace(*sink_);
    writeBackResults(portBefore);
    if (closePending_)
        closeWhenIdle();
}

void vesta_updateFrame::closeWhenIdle() {
    if (busy())
        closePending_ = true;
    else
        Close(true);
}

// Busy while a procedure or an FTP upgrade job runs or a modal dialog of the
// window is up: they still use the window and would be destroyed under the
// code running them.
bool vesta_updateFrame::busy() const {
    if (procedureRunning_ || (boardUpgradeDialog_ && boardUpgradeDialog_->busy()) ||
        (keypadUpgradeDialog_ && keypadUpgradeDialog_->busy()))
        return true;
    for (const wxWindow* window : wxTopLevelWindows) {
        const auto* dialog = dynamic_cast<const wxDialog*>(window);
        if (dialog && dialog->IsModal())
            return true;
    }
    return false;
}

void vesta_updateFrame::readContextFromControls() {
    context_.portNumber = portNumberIn(updatePage_->serialPortField());
    context_.lanMode = updatePage_->lanCheckBox()->GetValue();
    context_.clockCompensation = updatePage_->clockCompensationCheckBox()->GetValue();
    context_.clockCorrection = utf8(updatePage_->clockCorrectionField()->GetValue());
    const wxTextCtrl* serialNumber = updatePage_->serialNumberField();
    context_.serialNumber = serialNumber ? utf8(serialNumber->GetValue()) : std::string();
    // Without the service pages, their controls' initial values.
    context_.brandIndex = commandsPage_ ? commandsPage_->brandIndex() : 0;
    context_.debugPortNumber = debugPage_ ? portNumberIn(debugPage_->serialLineField()) : 1;
    context_.foundBrandText.clear();
    context_.debugPage = debugPage_;
    context_.scenarioCode = commandsPage_ ? commandsPage_->scenarioCode() : std::string();
    context_.scenarioName.reset();
    // A stop answered as the last voice update ended must not stop the next one.
    context_.voiceUpdateRunning = false;
    context_.stopRequested = false;
}

// scanPorts hands back the port it found, the brand search the brand it found,
// the scenario read the scenario's name.
void vesta_updateFrame::writeBackResults(int portBefore) {
    if (context_.portNumber != portBefore)
        updatePage_->serialPortField()->ChangeValue(wxString::Format("%d", context_.portNumber));
    if (!context_.foundBrandText.empty() && commandsPage_)
        commandsPage_->versionLabel()->SetLabel(wxString::FromUTF8(context_.foundBrandText));
    if (context_.scenarioName && commandsPage_)
        commandsPage_->showScenario(*context_.scenarioName);
}

void vesta_updateFrame::logNotAvailable(wxWindowID controlId) {
    wxString label = "?";
    if (const wxWindow* control = FindWindow(controlId))
        label = wxControl::RemoveMnemonics(control->GetLabel());
    label.Replace("\n", " ");
    sink_->log(utf8(procedureNotAvailableText(label)));
}

void vesta_updateFrame::onProcedureControl(wxCommandEvent& event) {
    if (const ProcedureEntry* entry = findProcedure(event.GetId()))
        runProcedure(*entry);
}

void vesta_updateFrame::onVoiceButton(wxCommandEvent&) {
    if (context_.voiceUpdateRunning) {
        if (sink_->ask(MessageCatalogue::text(Msg::stopVoiceUpdateQuestion),
                       MessageCatalogue::text(Msg::confirmCaption), AskButtons::YesNo) == Answer::Yes)
            context_.stopRequested = true;
        return;
    }
    if (const ProcedureEntry* entry = findProcedure(ID_BUTTON7))
        runProcedure(*entry);
}

// The box stays usable during a procedure, which then owns the link; afterwards
// it shows the link's speed, whatever the click made of it.
void vesta_updateFrame::onHighSpeedBox(wxCommandEvent&) {
    if (procedureRunning_)
        sink_->ask(bitrateRefusalText, MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
    else if (const ProcedureEntry* entry = findProcedure(ID_CHECKBOX11))
        runProcedure(*entry);
    if (debugPage_)
        debugPage_->highSpeedBox()->SetValue(linkAtHighSpeed());
}

void vesta_updateFrame::onLanParameters(wxCommandEvent&) {
    lanDialog().ShowModal();
}

// Built on first use: its radio box alone loads the toolkit's vector icon
// support, which the start does not need.
impostazioni_lan& vesta_updateFrame::lanDialog() {
    if (!lanDialog_)
        lanDialog_ = new impostazioni_lan(this, [this] { return procedureRunning_; });
    return *lanDialog_;
}

// The update runs only once the board's address has been confirmed.
void vesta_updateFrame::onOlderBoardButton(wxCommandEvent&) {
    if (procedureRunning_ || !confirmOlderBoardAddress(builtOnFirstUse(olderBoardAddressDialog_, this)))
        return;
    if (const ProcedureEntry* entry = findProcedure(ID_BUTTON14))
        runProcedure(*entry);
}

// The FTP upgrade dialogs do their own work; the keypad's starts the link on small frames.
void vesta_updateFrame::onFtpUpgrade(wxCommandEvent& event) {
    if (procedureRunning_)
        return;
    FtpUpgradeDialog* dialog = &builtOnFirstUse(boardUpgradeDialog_, this);
    if (event.GetId() == ID_BUTTON17) {
        clearLink128ByteFrames();
        dialog = &builtOnFirstUse(keypadUpgradeDialog_, this);
    }
    dialog->setup();
    dialog->ShowModal();
}

void vesta_updateFrame::onLanToggled(wxCommandEvent& event) {
    const bool lan = event.IsChecked();
    updatePage_->serialPortLabel()->Enable(!lan);
    updatePage_->serialPortField()->Enable(!lan);
    // Clearing the box during a procedure must not unlock a procedure button.
    updatePage_->searchPanelButton()->Enable(!lan && !sink_->procedureBegun());
    updatePage_->lanParametersButton()->Enable(lan);
    context_.lanMode = lan;
    setLanLinkMode(lan);
}

void vesta_updateFrame::onClockCompensationToggled(wxCommandEvent& event) {
    updatePage_->clockDriftLabel()->Enable(event.IsChecked());
    updatePage_->clockCorrectionField()->Enable(event.IsChecked());
}

void vesta_updateFrame::onLanguageChosen(wxCommandEvent& event) {
    const int index = event.GetSelection();
    if (index == wxNOT_FOUND)
        return;
    applyLanguage(index);
    Settings settings(Settings::mainWindowApp);
    settings.writeInt("/parametri/lingua", index);
    settings.flush();
}

void vesta_updateFrame::onPageChanged(wxBookCtrlEvent& event) {
    if (windowReady_) {
        Refresh();
        Update();
    }
    event.Skip();
}

void vesta_updateFrame::onSecondTick(wxTimerEvent&) {
    expireNetworkBoardUnlock();
    if (closePending_)
        closeWhenIdle();
}

void vesta_updateFrame::onClose(wxCloseEvent& event) {
    if (busy()) {
        if (event.CanVeto())
            event.Veto();
        if (procedureRunning_ && event.CanVeto()) {
            if (!closeRefusedNotice_)
                closeRefusedNotice_ = new CloseRefusedNotice(this);
            closeRefusedNotice_->showInFront();
        } else {
            // A close nobody can be asked about (SIGTERM, end of session) waits instead.
            closePending_ = true;
        }
        return;
    }
    secondTimer_.Stop();
    if (restartNetworkBoardIfUnlocked() != 0)
        sink_->ask(MessageCatalogue::text(Msg::networkBoardRestartFailed),
                   MessageCatalogue::text(Msg::warningCaption), AskButtons::Ok);
    Destroy();
    // A close from a signal comes with no user event behind it to run the deletion.
    wxWakeUpIdle();
}
