// The LAN settings dialog, the board list and the older board's address
// dialog in the real window, against simulated boards on 127.0.0.1.
#include "dialog_driving.h"
#include "window_fixture.h"

#include "app/clock.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "sim/net/discovery_responder.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "ui/impostazioni_lan.h"
#include "ui/nvr_ip_list.h"
#include "ui/scelta_ip.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace MainWindowId;

namespace {

// Expects the modal dialog of type T and runs the body on it in place of the user.
void chooseInterface(impostazioni_lan* dialog, int item) {
    // SetSelection sends no event, so the one a user's click would cause is built by hand and
    // given to the control; without it the dialog's handler would not run and the choice would be
    // only on the screen.
    dialog->interfaceChoice()->SetSelection(item);
    wxCommandEvent event(wxEVT_RADIOBOX, impostazioni_lan::ID_RADIOBOX1);
    event.SetEventObject(dialog->interfaceChoice());
    event.SetInt(item);
    dialog->interfaceChoice()->GetEventHandler()->ProcessEvent(event);
}

// Fills the fields without events and leaves the interface choice alone; a test that needs the
// newer board's login chooses the interface first.
void enterBoard(impostazioni_lan* dialog, int port, const wxString& userName, const wxString& password) {
    dialog->hostField()->ChangeValue("127.0.0.1");
    dialog->portField()->ChangeValue(wxString::Format("%d", port));
    dialog->userNameField()->ChangeValue(userName);
    dialog->passwordField()->ChangeValue(password);
}

// Each test gets its own simulated panel and window, while the link they talk over is shared by
// the whole process. Whatever a test leaves in the link, such as an unlock, LAN mode or a
// confirmed address, would reach the next one, so it has to be undone by TearDown or by the test
// itself.
class LanDialogTest : public WindowTest {
  protected:
    // The link is the process's and outlives each test's window: no sink of
    // an earlier window, and later tests start on the serial port again.
    void SetUp() override {
        installClock(&clock);
        panelLink().setProgressSink(nullptr);
    }
    void TearDown() override {
        // The window goes down with the clock and LAN mode still in place, since closing a window
        // can restart an unlocked board.
        WindowTest::TearDown();
        panelLink().setProgressSink(nullptr);
        panelLink().setLanMode(false);
        installClock(nullptr);
    }

    impostazioni_lan* lanDialog() const { return frame_ ? &frame_->lanDialog() : nullptr; }
    // Made at first use with the frame as parent, which destroys it along with itself; the fixture
    // holds only a plain pointer, good for one window.
    scelta_ip* addressDialog() {
        if (!addressDialog_)
            addressDialog_ = new scelta_ip(frame_.get());
        return addressDialog_;
    }

    std::string settingsText() const {
        std::ifstream file(settingsPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Polls in real time, at most 100 times 20 ms or about two seconds. It returns in silence when
    // that is used up, so the caller has to check the counter itself.
    static void waitForReboot(sim::net::NetworkBoard& board) {
        for (int wait = 0; wait < 100 && board.counters().reboots == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    ManualClock clock;
    // Comes before the panel, which is built from it: members are constructed in the order of
    // declaration.
    sim::Scenario scenario;
    sim::Panel panel{scenario};

  private:
    scelta_ip* addressDialog_ = nullptr;
};

TEST_F(LanDialogTest, TestFindsThePanelThroughTheNewerBoardAndClosingRestartsIt) {
    startWindowInLanguage(1);
    sim::net::BoardConfig config;
    config.kind = sim::net::BoardKind::Newer;
    sim::net::NetworkBoard board(panel, config);

    setChecked(ID_CHECKBOX13, true);
    EXPECT_TRUE(panelLink().lanMode());
    // The expectations are met in order: the settings dialog first, then the message box that
    // "Test" opens while the dialog's body is still running.
    wxTEST_DIALOG(click(ID_BUTTON20), ExpectDialog<impostazioni_lan>([&](impostazioni_lan* dialog) {
                      chooseInterface(dialog, 1);
                      enterBoard(dialog, board.port(), "admin", "zimt");
                      press(dialog, impostazioni_lan::ID_BUTTON2);
                      // The dialog is left by cancelling, yet the board stays unlocked: the unlock
                      // comes from "Test" and not from accepting the entries.
                      return wxID_CANCEL;
                  }),
                  ExpectMessageBox(message(3), message(126), wxID_OK));
    EXPECT_EQ(board.counters().unlocks, 1);
    EXPECT_TRUE(lanLink().unlocked());
    // The interface choice is written at once; "Test" writes nothing else, and no password ever.
    EXPECT_NE(settingsText().find("nvo_type=1"), std::string::npos);
    EXPECT_EQ(settingsText().find("url="), std::string::npos);
    EXPECT_EQ(settingsText().find("zimt"), std::string::npos);

    // Closing the window is what restarts the board. The window's events have to settle first, and
    // then the board may need a moment to count the restart.
    frame_->Close();
    settle();
    waitForReboot(board);
    EXPECT_EQ(board.counters().reboots, 1);
    EXPECT_FALSE(lanLink().unlocked());
}

// The board is destroyed at the end of the inner block while the link still holds it unlocked, so
// the restart at closing has nobody to reach.
TEST_F(LanDialogTest, ClosingWarnsWhenTheUnlockedBoardCannotBeRestarted) {
    startWindowInLanguage(1);
    {
        sim::net::BoardConfig config;
        config.kind = sim::net::BoardKind::Newer;
        sim::net::NetworkBoard board(panel, config);
        setChecked(ID_CHECKBOX13, true);
        wxTEST_DIALOG(click(ID_BUTTON20), ExpectDialog<impostazioni_lan>([&](impostazioni_lan* dialog) {
                          chooseInterface(dialog, 1);
                          enterBoard(dialog, board.port(), "admin", "zimt");
                          press(dialog, impostazioni_lan::ID_BUTTON2);
                          return wxID_CANCEL;
                      }),
                      ExpectMessageBox(message(3), message(126), wxID_OK));
        ASSERT_TRUE(lanLink().unlocked());
    }
    wxTEST_DIALOG(frame_->Close(), ExpectMessageBox(message(201), message(126), wxID_OK));
    settle();
    EXPECT_FALSE(frame_);
    // The link is the process's: let the unlock expire so that later windows close quietly.
    clock.advance(LanLink::unlockLifetimeMs + 1);
    // The clock now stands one millisecond past the unlock's lifetime, so this call drops the
    // unlock without any board to answer.
    lanLink().expireUnlock();
    EXPECT_FALSE(lanLink().unlocked());
}

TEST_F(LanDialogTest, AProcedureIdentifiesThePanelOverTheLan) {
    startWindowInLanguage(1);
    sim::net::NetworkBoard board(panel, {});
    setChecked(ID_CHECKBOX13, true);
    wxTEST_DIALOG(click(ID_BUTTON20), ExpectDialog<impostazioni_lan>([&](impostazioni_lan* dialog) {
                      enterBoard(dialog, board.port(), "", "");
                      // Here the entries are accepted with OK, because the procedure below goes on
                      // using them after the dialog has closed.
                      press(dialog, impostazioni_lan::ID_BUTTON1);
                      return wxID_OK;
                  }));
    // The keypad update finds the panel, then no keypad on its bus.
    wxTEST_DIALOG(click(ID_BUTTON2), ExpectMessageBox(message(14), "Message", wxID_OK));
    // Message 3 is the text "Test" shows when it finds the panel; here the procedure writes it to
    // the log.
    EXPECT_NE(logText().find(message(3).utf8_string()), std::string::npos) << logText();
    EXPECT_GE(board.counters().frames, 2);
}

TEST_F(LanDialogTest, TestReportsWhyItFoundNoPanel) {
    startWindowInLanguage(1);
    sim::net::NetworkBoard answering(panel, {});
    sim::Scenario unknownModel;
    unknownModel.modelCode = "00999";
    sim::Panel otherPanel(unknownModel);
    sim::net::NetworkBoard unknown(otherPanel, {});
    // The port of a board that has just gone: a listener had it a moment ago and none has it now,
    // so the connection is refused instead of timing out.
    int closedPort = 0;
    {
        sim::net::NetworkBoard gone(panel, {});
        closedPort = gone.port();
    }
    const wxString refused = wxString::Format("\n\nconnect to 127.0.0.1:%d: Connection refused", closedPort);
    // The last number of each case is the caption: 71 heads both failures and 126 the success.
    // Only the refused connection adds a detail after the message.
    const struct {
        const char* name;
        int port;
        int message;
        wxString detail;
        int caption;
    } cases[] = {
        {"no board", closedPort, 76, refused, 71},
        {"unknown model", unknown.port(), 191, "", 71},
        {"panel found", answering.port(), 3, "", 126},
    };
    setChecked(ID_CHECKBOX13, true);
    // The dialog is not shown; prepareOpening fills it as for an opening and the buttons are
    // pressed directly, so the message boxes are the only modal dialogs to expect.
    impostazioni_lan* dialog = lanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->prepareOpening();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enterBoard(dialog, c.port, "", "");
        wxTEST_DIALOG(press(dialog, impostazioni_lan::ID_BUTTON2),
                      ExpectMessageBox(message(c.message) + c.detail, message(c.caption), wxID_OK));
    }
}

// The fixture's setup and teardown run once for the whole test, but each case needs a window
// started on its own settings. The window is therefore taken down at the end of each round,
// through the base class only, so that the clock stays installed for the next.
TEST_F(LanDialogTest, OpeningShowsTheStoredInterfaceAndTheLanguagesLabels) {
    const struct {
        const char* stored;
        int item;
    } cases[] = {{"0", 0}, {"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        startWindow(
            std::string("[parametri]\nlingua=1\n[ip_features]\nurl=10.0.0.5\nporta=5004\nusername=admin\n"
                        "nvo_type=") +
            c.stored + "\n");
        impostazioni_lan* dialog = lanDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->prepareOpening();
        EXPECT_EQ(dialog->interfaceChoice()->GetSelection(), c.item);
        // The three login controls follow the interface: disabled for item 0, enabled for item 1.
        // The casts give the list one element type.
        for (wxWindow* loginControl : {static_cast<wxWindow*>(dialog->userNameField()),
                                       static_cast<wxWindow*>(dialog->userNameLabel()),
                                       static_cast<wxWindow*>(dialog->searchButton())})
            EXPECT_EQ(loginControl->IsEnabled(), c.item == 1);
        EXPECT_EQ(dialog->hostField()->GetValue(), "10.0.0.5");
        EXPECT_EQ(dialog->portField()->GetValue(), "5004");
        EXPECT_EQ(dialog->userNameField()->GetValue(), "admin");
        EXPECT_EQ(dialog->GetTitle(), "LAN Parameters");
        EXPECT_EQ(dialog->userNameLabel()->GetLabel(), "Username");
        EXPECT_EQ(dialog->interfaceChoice()->GetString(1), "TOLMLINK-B (Rev. 5.10 or upper)");
        EXPECT_EQ(dialog->FindWindow(impostazioni_lan::ID_BUTTON3)->GetLabel(), "Cancel");
        EXPECT_EQ(dialog->FindWindow(impostazioni_lan::ID_BUTTON4)->GetLabel(), "Search IP");
        WindowTest::TearDown();
    }
}

// Each case breaks one limit by a single character (250 against 249, 52 against 51, 50 against 49)
// and keeps the other fields short, so the text of the box tells which check refused.
TEST_F(LanDialogTest, OkRefusesEntriesTheLinkCannotHoldAndChangesNothing) {
    startWindowInLanguage(1);
    setChecked(ID_CHECKBOX13, true);
    impostazioni_lan* dialog = lanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->prepareOpening();
    const std::string hostBefore = lanLink().host();
    const std::string settingsBefore = settingsText();
    const struct {
        const char* name;
        wxString host;
        wxString userName;
        wxString password;
        const char* text;
    } cases[] = {
        {"host", wxString('h', 250), "", "", "Error: IP address exceds 249 characters"},
        {"user name", "h", wxString('u', 52), "", "Error: user name exceds 51 characters"},
        {"password", "h", "", wxString('p', 50), "Error: password exceds 49 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->hostField()->ChangeValue(c.host);
        dialog->userNameField()->ChangeValue(c.userName);
        dialog->passwordField()->ChangeValue(c.password);
        wxTEST_DIALOG(press(dialog, impostazioni_lan::ID_BUTTON1),
                      ExpectMessageBox(c.text, "Error", wxID_OK));
        wxTEST_DIALOG(press(dialog, impostazioni_lan::ID_BUTTON2),
                      ExpectMessageBox(c.text, "Error", wxID_OK));
        // Compared after both presses: a refusal must not store even the fields that were within
        // their limits.
        EXPECT_EQ(lanLink().host(), hostBefore);
        EXPECT_EQ(settingsText(), settingsBefore);
    }
}

TEST_F(LanDialogTest, OkStoresTheBoardAndTheNextOpeningReadsItBack) {
    startWindowInLanguage(1);
    setChecked(ID_CHECKBOX13, true);
    impostazioni_lan* dialog = lanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->prepareOpening();
    enterBoard(dialog, 5004, "installer", "s3cret");
    press(dialog, impostazioni_lan::ID_BUTTON1);
    EXPECT_EQ(lanLink().host(), "127.0.0.1");
    EXPECT_EQ(lanLink().port(), 5004);
    EXPECT_EQ(lanLink().userName(), "installer");
    // The password is held by the link as its greeting; the settings file must not contain it.
    EXPECT_EQ(lanLink().greeting(), "s3cret");
    EXPECT_EQ(settingsText().find("s3cret"), std::string::npos);

    // Text that was cancelled must not survive: the next opening overwrites the field with the
    // stored host.
    dialog->hostField()->ChangeValue("typed but cancelled");
    press(dialog, impostazioni_lan::ID_BUTTON3);
    dialog->prepareOpening();
    EXPECT_EQ(dialog->hostField()->GetValue(), "127.0.0.1");
    EXPECT_EQ(dialog->portField()->GetValue(), "5004");
    EXPECT_EQ(dialog->userNameField()->GetValue(), "installer");
}

TEST_F(LanDialogTest, SearchIpListsTheBoardsAndTakesTheChosenAddress) {
    startWindow("[parametri]\nlingua=1\n[ip_features]\nnvo_type=1\nurl=kept.example\nbroadcast=127.0.0.1\n");
    // Three replies make two rows. The third repeats the first one's address and is dropped, so
    // the first reply's values stay; the second carries no board data but keeps its row.
    const sim::net::DiscoveryResponder responder({
        {"127.0.0.2", "5.11|00704|Office east|5.12|serial-0042"},
        {"127.0.0.3", "err"},
        {"127.0.0.2", "5.00|00702|Again|5.00|"},
    });
    setChecked(ID_CHECKBOX13, true);
    impostazioni_lan* dialog = lanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->prepareOpening();
    DiscoveryOptions& search = dialog->boardList().discoveryOptions();
    search.requestPort = responder.port();
    search.replyPort = 0;
    search.quietMs = 300;

    // Nothing chosen: the host field keeps its text.
    wxTEST_DIALOG(press(dialog, impostazioni_lan::ID_BUTTON4),
                  ExpectDialog<nvr_ip_list>([](nvr_ip_list* list) {
                      press(list, nvr_ip_list::ID_BUTTON1);
                      return 1;
                  }));
    EXPECT_EQ(dialog->hostField()->GetValue(), "kept.example");

    wxTEST_DIALOG(
        press(dialog, impostazioni_lan::ID_BUTTON4), ExpectDialog<nvr_ip_list>([](nvr_ip_list* list) {
            wxListCtrl* rows = list->list();
            EXPECT_EQ(rows->GetItemCount(), 2);
            EXPECT_EQ(rows->GetColumnCount(), 5);
            // The first reply splits at the bars into 5.11, 00704, Office east, 5.12 and a serial.
            // The row shows the fourth, the address, the third, the second and the first; the
            // serial has no column.
            const char* expected[2][5] = {{"5.12", "127.0.0.2", "Office east", "00704", "5.11"},
                                          {"", "127.0.0.3", "", "", ""}};
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 5; ++column)
                    EXPECT_EQ(rows->GetItemText(row, column), expected[row][column]) << row << column;
            const int widths[] = {100, 100, 200, 70, 80};
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(rows->GetColumnWidth(column), widths[column]);
            rows->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            press(list, nvr_ip_list::ID_BUTTON1);
            return 1;
        }));
    EXPECT_EQ(dialog->hostField()->GetValue(), "127.0.0.3");
    EXPECT_EQ(responder.requests(), 2);
}

TEST_F(LanDialogTest, OlderBoardAddressDialogConfirmsTheAddressOrRefusesIt) {
    startWindowInLanguage(1);
    scelta_ip* dialog = addressDialog();
    // Cleared first, as the flag lives in the process-wide link and an earlier confirmation would
    // hide a missing one.
    lanLink().setAddressConfirmed(false);

    dialog->prepareOpening();
    const wxString address[] = {"192", "168", "1", "92"};
    for (int i = 0; i < 4; ++i)
        dialog->addressField(i)->ChangeValue(address[i]);
    dialog->portField()->ChangeValue("5004");
    dialog->passwordField()->ChangeValue(wxString('p', 50));
    wxTEST_DIALOG(press(dialog, scelta_ip::ID_BUTTON2),
                  ExpectMessageBox("Error: password exceds 49 characters", "Error", wxID_OK));
    EXPECT_FALSE(lanLink().addressConfirmed());

    dialog->passwordField()->ChangeValue("older");
    press(dialog, scelta_ip::ID_BUTTON2);
    EXPECT_TRUE(lanLink().addressConfirmed());
    EXPECT_EQ(lanLink().host(), "192.168.1.92");
    EXPECT_EQ(lanLink().port(), 5004);
    EXPECT_EQ(lanLink().greeting(), "older");
    EXPECT_EQ(settingsText().find("older"), std::string::npos);

    // This change is cancelled, so the next opening shows the confirmed 192 again.
    dialog->addressField(0)->ChangeValue("10");
    press(dialog, scelta_ip::ID_BUTTON1);
    dialog->prepareOpening();
    EXPECT_EQ(dialog->addressField(0)->GetValue(), "192");
    EXPECT_EQ(dialog->portField()->GetValue(), "5004");
    // Later tests must not find this test's confirmation in the shared link.
    lanLink().setAddressConfirmed(false);
}

} // namespace
