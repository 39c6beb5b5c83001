// The FTP upgrade dialogs in the real window, against the device script on 127.0.0.1.
#include "dialog_driving.h"
#include "window_fixture.h"

#include "images/catalogue.h"
#include "sim/net/discovery_responder.h"
#include "support/ftp_device_process.h"
#include "support/scaled_clock.h"
#include "ui/nvr_ip_list.h"
#include "ui/update_arv.h"
#include "ui/update_nvr.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace MainWindowId;

namespace {

// The device is a process of its own, new for each test, and the dialogs reach it over FTP on the
// port it reports. Both members exist before SetUp and outlast TearDown, so the installed clock
// pointer stays valid for as long as the window may use it.
class FtpUpgradeWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        // A failed assertion here makes the test framework skip the test body, so no dialog is
        // tried against a device that did not start.
        ASSERT_TRUE(device.running()) << device.startFailure();
        installClock(&clock);
    }
    void TearDown() override {
        // The window's own teardown comes first, with the scaled clock still installed; the
        // pointer is cleared before the member it points to is destroyed.
        WindowTest::TearDown();
        installClock(nullptr);
    }

    // Reads the file afresh at each call, so it shows what has been written up to that moment; a
    // file that cannot be opened gives an empty text.
    std::string settingsText() const {
        std::ifstream file(settingsPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // ChangeValue sends no text event, so no handler runs on these entries until a button is
    // pressed. A dialog that opens with port 21 has its port field disabled until the press in the
    // middle.
    void enterDevice(FtpUpgradeDialog* dialog, const wxString& password) {
        dialog->addressField()->ChangeValue("127.0.0.1");
        press(dialog, FtpUpgradeDialog::ID_BUTTON4); // "Advanced"
        dialog->portField()->ChangeValue(device.portText());
        dialog->passwordField()->ChangeValue(password);
    }

    FtpDeviceProcess device{{.password = "secret-pw"}};
    ScaledClock clock;
};

} // namespace

TEST_F(FtpUpgradeWindowTest, TolmlinkBVerifiesAndSendsTheFirmware) {
    startWindowInLanguage(1);
    device.writeFile("/etc/NVR_AM1705", "");
    // Declared outside the dialog's body because the directory must still be known after the
    // dialog is gone.
    std::string scratch;
    // The body returns an int, so it can only use the EXPECT checks; an ASSERT would need a void
    // function. After a failed check it runs on, and the dialog is still closed.
    wxTEST_DIALOG(click(ID_BUTTON32), ExpectDialog<update_nvr>([&](update_nvr* dialog) {
                      EXPECT_EQ(dialog->GetTitle(), "Netvora/R Update");
                      EXPECT_EQ(dialog->addressField()->GetValue(), "192.168.1.92");
                      EXPECT_EQ(dialog->portField()->GetValue(), "21");
                      EXPECT_FALSE(dialog->portField()->IsEnabled());
                      EXPECT_FALSE(dialog->sendButton()->IsEnabled());
                      enterDevice(dialog, "secret-pw");
                      EXPECT_TRUE(dialog->portField()->IsEnabled());

                      press(dialog, FtpUpgradeDialog::ID_BUTTON6);
                      EXPECT_EQ(dialog->verifyButton()->GetLabel(), "Found QX104");
                      EXPECT_EQ(dialog->verifyButton()->GetBackgroundColour(), wxColour(0, 255, 0));
                      EXPECT_EQ(dialog->statusText()->GetLabel(), "Send firmware");
                      EXPECT_TRUE(dialog->sendButton()->IsEnabled());
                      EXPECT_FALSE(dialog->addressField()->IsEnabled());
                      EXPECT_FALSE(dialog->searchButton()->IsEnabled());

                      // A close of the dialog asked for while the upgrade runs is
                      // refused; the program's close waits for the upgrade.
                      bool closeRefused = false;
                      // CallAfter queues this call, and the next press does not return until the
                      // upgrade is over. It therefore has to run in the middle of the upgrade,
                      // when events are processed, to fill closeRefused before the check below.
                      // Close returns false when the dialog vetoes it.
                      dialog->CallAfter([&] {
                          closeRefused = !dialog->Close();
                          frame_->closeWhenIdle();
                      });
                      press(dialog, FtpUpgradeDialog::ID_BUTTON7);
                      EXPECT_TRUE(closeRefused);
                      // The frame was asked to close during the transfer, yet it must still be
                      // there while the dialog is open.
                      EXPECT_TRUE(frame_);
                      EXPECT_EQ(dialog->statusText()->GetLabel(), "Firmware upgraded!");
                      EXPECT_EQ(dialog->sendButton()->GetLabel(), "Firmware upgraded!");
                      EXPECT_EQ(dialog->overallGauge()->GetValue(), 100);
                      scratch = dialog->scratchDirectory().path();
                      EXPECT_TRUE(std::filesystem::exists(scratch + "/NVR_UPGRADE.pkg"));

                      // The next click closes the dialog, which takes its files along.
                      press(dialog, FtpUpgradeDialog::ID_BUTTON7);
                      return wxID_CANCEL;
                  }));
    const std::vector<std::uint8_t> received = device.read("/tmp/NVR_UPGRADE.pkg");
    // With both ends of both ranges given, std::equal also compares the lengths, so a cut or
    // padded package fails.
    EXPECT_TRUE(std::equal(received.begin(), received.end(), NetvoraRPackageQX104.begin(),
                           NetvoraRPackageQX104.end()));
    EXPECT_TRUE(device.exists("/tmp/reset"));
    // Without this, a path that was never filled in would let the next check pass.
    EXPECT_FALSE(scratch.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch));
    const std::string settings = settingsText();
    // One search for the whole run of text pins the section, both keys and their order, and that
    // the address and port are those just used.
    EXPECT_NE(settings.find("[update_nvr]\nip_upgraded=127.0.0.1\nport_upgraded=" + device.portText()),
              std::string::npos)
        << settings;
    EXPECT_EQ(settings.find("secret-pw"), std::string::npos);
}

TEST_F(FtpUpgradeWindowTest, KeypadDialogHasItsOwnDefaultsAndNoSearch) {
    // Stored values that differ from the defaults show that the dialog reads its own section and
    // that the three presses below really change something.
    startWindow(
        std::string("[parametri]\nlingua=1\n[update_arv]\nip_upgraded=10.1.2.3\nport_upgraded=2121\n"));
    wxTEST_DIALOG(click(ID_BUTTON17), ExpectDialog<update_arv>([&](update_arv* dialog) {
                      EXPECT_EQ(dialog->GetTitle(), "Arvelo upgrade");
                      EXPECT_EQ(dialog->searchButton(), nullptr);
                      EXPECT_EQ(dialog->FindWindow(FtpUpgradeDialog::ID_BUTTON2), nullptr);
                      EXPECT_EQ(label(dialog, FtpUpgradeDialog::ID_STATICTEXT1), "IP:");
                      EXPECT_EQ(label(dialog, FtpUpgradeDialog::ID_STATICTEXT2), "Password:");
                      EXPECT_EQ(label(dialog, FtpUpgradeDialog::ID_STATICTEXT3), "Port:");
                      EXPECT_EQ(dialog->addressField()->GetValue(), "10.1.2.3");
                      // A port other than 21 stays editable.
                      EXPECT_EQ(dialog->portField()->GetValue(), "2121");
                      EXPECT_TRUE(dialog->portField()->IsEnabled());
                      EXPECT_FALSE(dialog->portLabel()->IsEnabled());

                      press(dialog, FtpUpgradeDialog::ID_BUTTON1);
                      press(dialog, FtpUpgradeDialog::ID_BUTTON3);
                      press(dialog, FtpUpgradeDialog::ID_BUTTON5);
                      EXPECT_EQ(dialog->addressField()->GetValue(), "192.168.1.72");
                      EXPECT_EQ(dialog->passwordField()->GetValue(), "zimt");
                      EXPECT_EQ(dialog->portField()->GetValue(), "21");
                      return wxID_CANCEL;
                  }));
}

TEST_F(FtpUpgradeWindowTest, KeypadVerificationReportsPortsHardwareAndPasswords) {
    startWindowInLanguage(1);
    device.writeFile("/etc/HW_ARVELO", "MODEL_QTV740\n");
    wxTEST_DIALOG(click(ID_BUTTON17), ExpectDialog<update_arv>([&](update_arv* dialog) {
                      enterDevice(dialog, "secret-pw");
                      // 65536 is one above the highest port. The box comes before any verdict on
                      // the device: the button still carries its first label afterwards.
                      dialog->portField()->ChangeValue("65536");
                      wxTEST_DIALOG(press(dialog, FtpUpgradeDialog::ID_BUTTON6),
                                    ExpectMessageBox("Port value not allowed! The port value must be a "
                                                     "number between 1 and 65535",
                                                     "Info", wxID_OK));
                      EXPECT_EQ(dialog->verifyButton()->GetLabel(), "Verify connection");

                      dialog->portField()->ChangeValue(device.portText());
                      // Now the port is right and only the password is wrong, so the red verdict
                      // comes from the login.
                      dialog->passwordField()->ChangeValue("wrong");
                      press(dialog, FtpUpgradeDialog::ID_BUTTON6);
                      EXPECT_EQ(dialog->verifyButton()->GetLabel(), "Not Verified");
                      EXPECT_EQ(dialog->verifyButton()->GetBackgroundColour(), wxColour(255, 0, 0));
                      EXPECT_FALSE(dialog->sendButton()->IsEnabled());

                      // A failed verification is not final: correcting the password and pressing
                      // again is enough.
                      dialog->passwordField()->ChangeValue("secret-pw");
                      press(dialog, FtpUpgradeDialog::ID_BUTTON6);
                      EXPECT_EQ(dialog->verifyButton()->GetLabel(), "Versione: ARVELO/G");
                      EXPECT_TRUE(dialog->sendButton()->IsEnabled());
                      dialog->Close();
                      return wxID_CANCEL;
                  }));
    // Opening again starts over.
    wxTEST_DIALOG(click(ID_BUTTON17), ExpectDialog<update_arv>([&](update_arv* dialog) {
                      EXPECT_EQ(dialog->verifyButton()->GetLabel(), "Verify connection");
                      EXPECT_FALSE(dialog->sendButton()->IsEnabled());
                      EXPECT_TRUE(dialog->addressField()->IsEnabled());
                      // The verdict and the locked fields are forgotten, but the address used last
                      // comes back.
                      EXPECT_EQ(dialog->addressField()->GetValue(), "127.0.0.1");
                      return wxID_CANCEL;
                  }));
}

TEST_F(FtpUpgradeWindowTest, SearchIpPutsTheChosenBoardsAddressInTheField) {
    // The loopback broadcast keeps the search on this machine.
    startWindow("[parametri]\nlingua=1\n[ip_features]\nbroadcast=127.0.0.1\n");
    const sim::net::DiscoveryResponder responder(
        std::vector<sim::net::DiscoveryReply>{{"127.0.0.2", "5.11|00704|Office east|5.12|serial-0042"}});
    wxTEST_DIALOG(click(ID_BUTTON32), ExpectDialog<update_nvr>([&](update_nvr* dialog) {
                      // A reference, so that the changes reach the options the board list itself
                      // searches with.
                      DiscoveryOptions& search = dialog->boardList()->discoveryOptions();
                      search.requestPort = responder.port();
                      search.replyPort = 0;
                      search.quietMs = 300;
                      wxTEST_DIALOG(press(dialog, FtpUpgradeDialog::ID_BUTTON2),
                                    ExpectDialog<nvr_ip_list>([](nvr_ip_list* list) {
                                        EXPECT_EQ(list->list()->GetItemCount(), 1);
                                        // The row is selected from code, as a click would do; the
                                        // button takes the address of the selected row.
                                        list->list()->SetItemState(0, wxLIST_STATE_SELECTED,
                                                                   wxLIST_STATE_SELECTED);
                                        press(list, nvr_ip_list::ID_BUTTON1);
                                        return 1;
                                    }));
                      EXPECT_EQ(dialog->addressField()->GetValue(), "127.0.0.2");
                      return wxID_CANCEL;
                  }));
}
