/*
 * Lets the user prove a device's address, port and password, then send it firmware. setup() must
 * run before each showing, because it resets the controls, prepares the trigger files and loads
 * the saved address and port. onVerify builds a target from the fields for verifyDevice, and a
 * Verified outcome unlocks Send, which builds the target again for sendFirmware. Both jobs get the
 * dialog as their FtpUpgradeView and report through it, while busy_ turns away a second job and an
 * ordinary close. Closing empties the scratch directory and saves the address and port.
 */
#include "ui/ftp_upgrade_dialog.h"

#include "app/settings.h"
#include "net/ftp_session.h"
#include "ui/event_pump.h"
#include "ui/nvr_ip_list.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// The button ids link createControls to the Bind calls in the constructor, so a button and its
// handler must keep the same id.
const long FtpUpgradeDialog::ID_STATICTEXT1 = wxNewId();
const long FtpUpgradeDialog::ID_TEXTCTRL1 = wxNewId();
const long FtpUpgradeDialog::ID_BUTTON1 = wxNewId();
const long FtpUpgradeDialog::ID_BUTTON2 = wxNewId();
const long FtpUpgradeDialog::ID_STATICTEXT2 = wxNewId();
const long FtpUpgradeDialog::ID_TEXTCTRL2 = wxNewId();
const long FtpUpgradeDialog::ID_BUTTON3 = wxNewId();
const long FtpUpgradeDialog::ID_BUTTON4 = wxNewId();
const long FtpUpgradeDialog::ID_STATICTEXT3 = wxNewId();
const long FtpUpgradeDialog::ID_TEXTCTRL3 = wxNewId();
const long FtpUpgradeDialog::ID_BUTTON5 = wxNewId();
const long FtpUpgradeDialog::ID_BUTTON6 = wxNewId();
const long FtpUpgradeDialog::ID_GAUGE1 = wxNewId();
const long FtpUpgradeDialog::ID_GAUGE2 = wxNewId();
const long FtpUpgradeDialog::ID_STATICTEXT4 = wxNewId();
const long FtpUpgradeDialog::ID_BUTTON7 = wxNewId();

namespace {

constexpr int gaugeRange = 100;
// Enough for everything a second of waiting can queue; never an endless loop.
constexpr int maxEventsPerPump = 1000;
const wxColour notVerifiedColour(255, 0, 0);
const wxColour verifiedColour(0, 255, 0);

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

wxString fromUtf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

} // namespace

// The profile is kept by reference and must outlive the dialog. The fields stay empty and the
// status shows a placeholder until setup() runs.
FtpUpgradeDialog::FtpUpgradeDialog(wxWindow* parent, const FtpDeviceProfile& device)
    : wxDialog(parent, wxID_ANY, device.title), device_(device) {
    initFtpLibrary();
    createControls();
    Bind(wxEVT_BUTTON, &FtpUpgradeDialog::onSetDefaultAddress, this, ID_BUTTON1);
    Bind(wxEVT_BUTTON, &FtpUpgradeDialog::onSearchIp, this, ID_BUTTON2);
    Bind(wxEVT_BUTTON, &FtpUpgradeDialog::onSetDefaultPassword, this, ID_BUTTON3);
    Bind(wxEVT_BUTTON, &FtpUpgradeDialog::onAdvanced, this, ID_BUTTON4);
    Bind(wxEVT_BUTTON, &FtpUpgradeDialog::onSetDefaultPort, this, ID_BUTTON5);
    Bind(wxEVT_BUTTON, &FtpUpgradeDialog::onVerify, this, ID_BUTTON6);
    Bind(wxEVT_BUTTON, &FtpUpgradeDialog::onSend, this, ID_BUTTON7);
    Bind(wxEVT_CLOSE_WINDOW, &FtpUpgradeDialog::onClose, this);
}

// The package and trigger files go with the dialog.
FtpUpgradeDialog::~FtpUpgradeDialog() = default;

// Each grid row must fill four cells, since the sizer places items purely by the order in which
// they are added.
void FtpUpgradeDialog::createControls() {
    auto* grid = new wxFlexGridSizer(4, wxSize(0, 0));
    grid->AddGrowableCol(1);

    grid->Add(new wxStaticText(this, ID_STATICTEXT1, "IP:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    addressField_ = new wxTextCtrl(this, ID_TEXTCTRL1, wxEmptyString, wxDefaultPosition, wxSize(160, -1));
    grid->Add(addressField_, 1, wxEXPAND | wxALL, 5);
    defaultAddressButton_ = new wxButton(this, ID_BUTTON1, "Set default IP");
    grid->Add(defaultAddressButton_, 0, wxALL, 5);
    if (device_.hasSearchIp) {
        searchButton_ = new wxButton(this, ID_BUTTON2, "Search IP");
        grid->Add(searchButton_, 0, wxALL, 5);
    } else {
        // Without this empty cell the "Password:" label would slide up into the address row and
        // shift everything after it.
        grid->AddSpacer(0);
    }

    grid->Add(new wxStaticText(this, ID_STATICTEXT2, "Password:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    passwordField_ =
        new wxTextCtrl(this, ID_TEXTCTRL2, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    grid->Add(passwordField_, 1, wxEXPAND | wxALL, 5);
    defaultPasswordButton_ = new wxButton(this, ID_BUTTON3, "Set default PSW");
    grid->Add(defaultPasswordButton_, 0, wxALL, 5);
    advancedButton_ = new wxButton(this, ID_BUTTON4, "Advanced");
    grid->Add(advancedButton_, 0, wxALL, 5);

    portLabel_ = new wxStaticText(this, ID_STATICTEXT3, "Port:");
    grid->Add(portLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    portField_ = new wxTextCtrl(this, ID_TEXTCTRL3);
    grid->Add(portField_, 1, wxEXPAND | wxALL, 5);
    defaultPortButton_ = new wxButton(this, ID_BUTTON5, "Set default Port");
    grid->Add(defaultPortButton_, 0, wxALL, 5);
    grid->AddSpacer(0);

    verifyButton_ = new wxButton(this, ID_BUTTON6, FtpUpgradeText::verifyConnection);
    jobGauge_ = new wxGauge(this, ID_GAUGE1, gaugeRange, wxDefaultPosition, wxSize(360, 16));
    overallGauge_ = new wxGauge(this, ID_GAUGE2, gaugeRange, wxDefaultPosition, wxSize(360, 16));
    statusText_ = new wxStaticText(this, ID_STATICTEXT4, "Label", wxDefaultPosition, wxSize(360, 48),
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    sendButton_ = new wxButton(this, ID_BUTTON7, FtpUpgradeText::sendFirmware);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    column->Add(verifyButton_, 0, wxEXPAND | wxALL, 5);
    column->Add(jobGauge_, 0, wxEXPAND | wxALL, 5);
    column->Add(overallGauge_, 0, wxEXPAND | wxALL, 5);
    column->Add(statusText_, 0, wxEXPAND | wxALL, 5);
    column->Add(sendButton_, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(column);

    // A device without the search leaves both boardList_ and searchButton_ null, so code that uses
    // either must test it first.
    if (device_.hasSearchIp)
        boardList_ = new nvr_ip_list(this);
}

void FtpUpgradeDialog::setup() {
    // The null colour gives the button back its normal look after an earlier red or green result.
    verifyButton_->SetBackgroundColour(wxNullColour);
    verifyButton_->SetLabel(FtpUpgradeText::verifyConnection);
    verifyButton_->Enable();
    sendButton_->Disable();
    sendButton_->SetLabel(FtpUpgradeText::sendFirmware);
    statusText_->SetLabel(wxEmptyString);
    jobGauge_->SetValue(0);
    overallGauge_->SetValue(0);
    busy_ = false;

    // A failure here does not stop the opening; its text goes to the status line, which is why the
    // line is cleared before and not after this step.
    if (!prepareTriggerFiles(device_, scratch_))
        statusText_->SetLabel(fromUtf8(scratch_.failure()));

    std::string address;
    std::string port;
    if (Settings::exists()) {
        Settings settings(Settings::lanApp);
        address = settings.readText(device_.addressKey());
        port = settings.readText(device_.portKey());
    }
    // An empty saved value counts as missing, so the device's default takes its place. ChangeValue
    // sets the text without raising a text event.
    addressField_->ChangeValue(fromUtf8(address.empty() ? device_.defaultAddress : address));
    portField_->ChangeValue(fromUtf8(port.empty() ? device_.defaultPort : port));

    enableFields(true);
    portLabel_->Disable();
    // The port is normally locked until Advanced is pressed. A saved port that differs from the
    // default opens the field at once, so that the user can see and change it.
    const bool otherPort = portField_->GetValue() != device_.defaultPort;
    portField_->Enable(otherPort);
    defaultPortButton_->Enable(otherPort);
}

// The port controls are left out because they follow their own rule: setup() opens them for an
// unusual port, and Advanced opens them on request.
void FtpUpgradeDialog::enableFields(bool enabled) {
    addressField_->Enable(enabled);
    passwordField_->Enable(enabled);
    defaultAddressButton_->Enable(enabled);
    defaultPasswordButton_->Enable(enabled);
    advancedButton_->Enable(enabled);
    if (searchButton_)
        searchButton_->Enable(enabled);
}

void FtpUpgradeDialog::enablePort(bool enabled) {
    portLabel_->Enable(enabled);
    portField_->Enable(enabled);
    defaultPortButton_->Enable(enabled);
}

// Returns the password stored in the settings, or the profile's default when there is none. The
// default-password button and target() both use it, so they agree on the value.
std::string FtpUpgradeDialog::factoryPassword() const {
    return Settings(Settings::lanApp).readText(device_.factoryPasswordKey(), device_.defaultFactoryPassword);
}

// Reads the controls at the moment of the call, and does so for disabled fields too, which is how
// onSend gets the values that were locked after verification.
FtpTarget FtpUpgradeDialog::target() const {
    return {utf8(addressField_->GetValue()), utf8(portField_->GetValue()), utf8(passwordField_->GetValue()),
            factoryPassword(), timeouts_};
}

void FtpUpgradeDialog::onSetDefaultAddress(wxCommandEvent&) {
    addressField_->ChangeValue(device_.defaultAddress);
}

void FtpUpgradeDialog::onSearchIp(wxCommandEvent&) {
    if (!boardList_)
        return;
    // The list is filled before it is shown. An empty selection means nothing was picked, and the
    // address already typed is kept.
    boardList_->fill();
    boardList_->ShowModal();
    if (!boardList_->selectedIp().empty())
        addressField_->ChangeValue(boardList_->selectedIp());
}

void FtpUpgradeDialog::onSetDefaultPassword(wxCommandEvent&) {
    passwordField_->ChangeValue(fromUtf8(factoryPassword()));
}

// Nothing locks the port again until a verification succeeds or the next setup() compares it with
// the default.
void FtpUpgradeDialog::onAdvanced(wxCommandEvent&) {
    enablePort(true);
}

void FtpUpgradeDialog::onSetDefaultPort(wxCommandEvent&) {
    portField_->ChangeValue(device_.defaultPort);
}

void FtpUpgradeDialog::onVerify(wxCommandEvent&) {
    if (busy_)
        return;
    // The verification's sessions run on workers too: no second click, no close meanwhile.
    busy_ = true;
    // Send is locked first so that an earlier success cannot count for values changed since; only
    // a new Verified outcome opens it again.
    verifyButton_->Disable();
    sendButton_->Disable();
    // Events are processed while this call waits, so other handlers of the dialog can run inside
    // it. busy_ therefore has to be set before the call and cleared after it.
    const Verification verification = verifyDevice(device_, target(), scratch_, *this);
    busy_ = false;
    verifyButton_->Enable();
    showVerification(verification);
}

// Turns the outcome into colours, texts and enabled controls. It relies on onVerify having already
// disabled Send.
void FtpUpgradeDialog::showVerification(const Verification& verification) {
    switch (verification.outcome) {
    case VerificationOutcome::PortRefused:
        // The early return leaves the Verify button's colour and label and the status as they
        // were, and Send stays disabled.
        return;
    case VerificationOutcome::NotVerified:
    case VerificationOutcome::FirmwareError:
        // Both failures look alike in red; the label and status carried by the verification tell
        // them apart.
        verifyButton_->SetBackgroundColour(notVerifiedColour);
        sendButton_->Disable();
        break;
    case VerificationOutcome::Verified:
        verifyButton_->SetBackgroundColour(verifiedColour);
        sendButton_->Enable();
        // Address, password and port are frozen, so the firmware goes to the target that was just
        // verified. Advanced is disabled too, otherwise it could reopen the port.
        enableFields(false);
        enablePort(false);
        break;
    }
    verifyButton_->SetLabel(fromUtf8(verification.buttonLabel));
    statusText_->SetLabel(fromUtf8(verification.status));
}

void FtpUpgradeDialog::onSend(wxCommandEvent&) {
    if (busy_)
        return;
    // The label doubles as the state: after a successful upgrade the same button closes the
    // dialog. busy_ is false here, so onClose accepts the request.
    if (sendButton_->GetLabel() == FtpUpgradeText::upgraded) {
        Close();
        return;
    }
    jobGauge_->SetRange(gaugeRange);
    overallGauge_->SetRange(gaugeRange);
    sendButton_->Disable();
    verifyButton_->Disable();
    busy_ = true;
    const SendOutcome outcome = sendFirmware(device_, target(), scratch_, *this);
    statusText_->SetLabel(fromUtf8(outcome.status));
    if (outcome.upgraded)
        sendButton_->SetLabel(FtpUpgradeText::upgraded);
    busy_ = false;
    // Send is enabled after a failure as well, so the user can try again without a new
    // verification.
    sendButton_->Enable();
    verifyButton_->Enable();
}

// Only the address and the port are kept; never a password.
void FtpUpgradeDialog::saveAddress() {
    Settings settings(Settings::lanApp);
    settings.writeText(device_.addressKey(), utf8(addressField_->GetValue()));
    // std::stol throws on text that is no number, so the port is converted only once it has passed
    // validFtpPort; a refused port leaves the stored one unchanged. An emptied address is stored
    // as it is, and the next setup() replaces it with the default.
    const std::string port = utf8(portField_->GetValue());
    if (validFtpPort(port))
        settings.writeInt(device_.portKey(), std::stol(port));
    settings.flush();
}

void FtpUpgradeDialog::onClose(wxCloseEvent& event) {
    // Only a close that can be vetoed is refused while a job runs.
    if (busy_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The trigger files go with the scratch content, which is one reason why setup() has to run
    // again before the next showing.
    scratch_.clear();
    saveAddress();
    // EndModal is valid only during ShowModal. Either way the dialog object survives and can be
    // shown again.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void FtpUpgradeDialog::setStatus(const std::string& text) {
    statusText_->SetLabel(fromUtf8(text));
}

// Clamps to the gauge's range: with a range of 100, a value of 130 shows as 100 and -5 as 0.
void FtpUpgradeDialog::setJobGauge(int value) {
    jobGauge_->SetValue(std::clamp(value, 0, jobGauge_->GetRange()));
}

void FtpUpgradeDialog::setOverallGauge(int value) {
    overallGauge_->SetValue(std::clamp(value, 0, overallGauge_->GetRange()));
}

void FtpUpgradeDialog::showInfo(const std::string& text, const std::string& caption) {
    wxMessageDialog(this, fromUtf8(text), fromUtf8(caption), wxOK).ShowModal();
}

// Returns as soon as the queue is empty or after 1000 events; what is left waits for the next
// call.
void FtpUpgradeDialog::pumpEvents() {
    for (int i = 0; i < maxEventsPerPump && processOnePendingEvent(); ++i) {
    }
}

// CallAfter queues the call for the window's thread, so a worker can use the poster without
// touching controls itself. The queued call runs only when events are processed, as pumpEvents
// does. The poster holds a plain pointer to the dialog and must not be used after it is destroyed.
WindowPoster FtpUpgradeDialog::poster() {
    return [this](std::function<void()> call) { CallAfter(std::move(call)); };
}
