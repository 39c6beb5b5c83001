#pragma once

#include "net/ftp_device_profile.h"
#include "net/ftp_scratch_directory.h"
#include "net/ftp_upgrade.h"
#include "net/ftp_upgrade_view.h"

#include <wx/dialog.h>

class nvr_ip_list;
class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// The FTP upgrade dialog of a Linux-based device: address, password and
// port, "Verify connection" and "Send firmware", two gauges and a status
// text. The FTP sessions run on worker threads; the dialog waits for them on
// its own thread, keeping itself alive, and refuses to close meanwhile.
class FtpUpgradeDialog : public wxDialog, private FtpUpgradeView {
  public:
    static const long ID_STATICTEXT1;
    static const long ID_TEXTCTRL1;
    static const long ID_BUTTON1;
    static const long ID_BUTTON2;
    static const long ID_STATICTEXT2;
    static const long ID_TEXTCTRL2;
    static const long ID_BUTTON3;
    static const long ID_BUTTON4;
    static const long ID_STATICTEXT3;
    static const long ID_TEXTCTRL3;
    static const long ID_BUTTON5;
    static const long ID_BUTTON6;
    static const long ID_GAUGE1;
    static const long ID_GAUGE2;
    static const long ID_STATICTEXT4;
    static const long ID_BUTTON7;

    FtpUpgradeDialog(wxWindow* parent, const FtpDeviceProfile& device);
    ~FtpUpgradeDialog() override;

    // Before each showing: the not-verified state, the trigger files, the
    // last address and port from the settings.
    void setup();

    // True while a job runs: the dialog refuses to close.
    bool busy() const { return busy_; }
    // The connection limits of the jobs (tests shorten them).
    void setTimeouts(const FtpTimeouts& timeouts) { timeouts_ = timeouts; }
    // The private directory of the package and trigger files.
    const FtpScratchDirectory& scratchDirectory() const { return scratch_; }

    wxTextCtrl* addressField() const { return addressField_; }
    wxTextCtrl* passwordField() const { return passwordField_; }
    wxTextCtrl* portField() const { return portField_; }
    wxStaticText* portLabel() const { return portLabel_; }
    wxButton* searchButton() const { return searchButton_; }
    wxButton* verifyButton() const { return verifyButton_; }
    wxButton* sendButton() const { return sendButton_; }
    wxGauge* jobGauge() const { return jobGauge_; }
    wxGauge* overallGauge() const { return overallGauge_; }
    wxStaticText* statusText() const { return statusText_; }
    nvr_ip_list* boardList() const { return boardList_; }

  private:
    void createControls();
    void enableFields(bool enabled);
    void enablePort(bool enabled);
    FtpTarget target() const;
    std::string factoryPassword() const;
    void showVerification(const Verification& verification);
    void saveAddress();

    void onSetDefaultAddress(wxCommandEvent& event);
    void onSearchIp(wxCommandEvent& event);
    void onSetDefaultPassword(wxCommandEvent& event);
    void onAdvanced(wxCommandEvent& event);
    void onSetDefaultPort(wxCommandEvent& event);
    void onVerify(wxCommandEvent& event);
    void onSend(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    // FtpUpgradeView
    void setStatus(const std::string& text) override;
    void setJobGauge(int value) override;
    void setOverallGauge(int value) override;
    void showInfo(const std::string& text, const std::string& caption) override;
    void pumpEvents() override;
    WindowPoster poster() override;

    const FtpDeviceProfile& device_;
    FtpScratchDirectory scratch_;
    FtpTimeouts timeouts_;
    bool busy_ = false;

    wxTextCtrl* addressField_ = nullptr;
    wxButton* defaultAddressButton_ = nullptr;
    wxButton* searchButton_ = nullptr;
    wxTextCtrl* passwordField_ = nullptr;
    wxButton* defaultPasswordButton_ = nullptr;
    wxButton* advancedButton_ = nullptr;
    wxStaticText* portLabel_ = nullptr;
    wxTextCtrl* portField_ = nullptr;
    wxButton* defaultPortButton_ = nullptr;
    wxButton* verifyButton_ = nullptr;
    wxGauge* jobGauge_ = nullptr;
    wxGauge* overallGauge_ = nullptr;
    wxStaticText* statusText_ = nullptr;
    wxButton* sendButton_ = nullptr;
    nvr_ip_list* boardList_ = nullptr;
};
