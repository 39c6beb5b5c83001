// Entries of the window and of the settings file that lead nowhere: a COM
// number out of range or mapped to no serial port, an unresolvable board
// name, a TCP port out of range, a damaged settings file. The window says why
// and nothing is sent anywhere.
#include "window_fixture.h"

#include "app/clock.h"
#include "link/panel_link.h"
#include "ui/impostazioni_lan.h"

#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace MainWindowId;

namespace {

class BadEntriesTest : public WindowTest {
  protected:
    void SetUp() override {
        installClock(&clock_);
        panelLink().setProgressSink(nullptr);
    }
    // The base class goes first, as the window may still use the link and the clock. LAN mode is
    // taken back because panelLink() is shared and would carry it into the next test. The clock is
    // removed before its member is destroyed with the fixture.
    void TearDown() override {
        WindowTest::TearDown();
        panelLink().setProgressSink(nullptr);
        panelLink().setLanMode(false);
        installClock(nullptr);
    }

    ManualClock clock_;
};

TEST_F(BadEntriesTest, TheComFieldNamesAPortThatCannotBeUsed) {
    // COM 1 maps to a file that exists but is no serial port; COM 2 has no entry. The temporary
    // stream closes the file at the end of its statement, so the text is written before the window
    // starts.
    const std::filesystem::path plainFile = std::filesystem::temp_directory_path() / "vesta_not_a_port.txt";
    std::ofstream(plainFile) << "unchanged";
    startWindow("[parametri]\nlingua=1\n[serial]\ncom1=" + plainFile.string() + "\ndefaults=0\n");
    // Text that is not a number counts as 0. 4294967297 is 2^32 + 1, which cut to 32 bits would be
    // 1, a valid port; the message shows it held at the largest int instead.
    const struct {
        const char* typed;
        std::string reason;
    } cases[] = {
        {"1", plainFile.string() + " is not a serial port: check what the COM number is mapped to in the "
                                   "settings file ([serial])."},
        {"2", "COM2 is not connected to any serial device."},
        {"0", "There is no COM0: the port numbers go from 1 to 255."},
        {"abc", "There is no COM0: the port numbers go from 1 to 255."},
        {"256", "There is no COM256: the port numbers go from 1 to 255."},
        // Beyond int it must not wrap round to COM1.
        {"4294967297", "There is no COM2147483647: the port numbers go from 1 to 255."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        control<wxTextCtrl>(ID_TEXTCTRL2)->ChangeValue(c.typed);
        // "Save codes and keys": it opens the port whatever firmware the build carries.
        wxTEST_DIALOG(
            click(ID_BUTTON15),
            ExpectMessageBox(message(76) + "\n\n" + wxString::FromUTF8(c.reason), "Message", wxID_OK));
    }
    // Anything sent to COM 1 would have landed in this file, so the first text must be all it
    // holds.
    std::stringstream content;
    content << std::ifstream(plainFile).rdbuf();
    EXPECT_EQ(content.str(), "unchanged");
    std::filesystem::remove(plainFile);
}

TEST_F(BadEntriesTest, TheLanDialogNamesAnUnknownBoardOrAPortOutOfRange) {
    startWindowInLanguage(1);
    // An empty port reads as 0 and gets the same message as a typed 0; 65536 is one above the last
    // valid port. Names under .invalid are reserved and do not resolve.
    const struct {
        const char* host;
        const char* port;
        const char* detail;
    } cases[] = {
        {"board.invalid", "5004", "Unknown host: \"board.invalid\""},
        {"127.0.0.1", "0", "TCP port out of range: 0 (1 to 65535)."},
        {"127.0.0.1", "65536", "TCP port out of range: 65536 (1 to 65535)."},
        {"127.0.0.1", "", "TCP port out of range: 0 (1 to 65535)."},
    };
    setChecked(ID_CHECKBOX13, true);
    impostazioni_lan& dialog = frame_->lanDialog();
    dialog.prepareOpening();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host + std::string(":") + c.port);
        dialog.hostField()->ChangeValue(c.host);
        dialog.portField()->ChangeValue(c.port);
        wxWindow* test = dialog.FindWindow(impostazioni_lan::ID_BUTTON2);
        ASSERT_NE(test, nullptr);
        // ProcessEvent runs the handler before it returns, so the message box opens inside
        // wxTEST_DIALOG, which fails the test if the expected box does not appear.
        wxCommandEvent event(wxEVT_BUTTON, impostazioni_lan::ID_BUTTON2);
        event.SetEventObject(test);
        wxTEST_DIALOG(
            test->GetEventHandler()->ProcessEvent(event),
            ExpectMessageBox(message(76) + "\n\n" + wxString::FromUTF8(c.detail), message(71), wxID_OK));
    }
}

TEST_F(BadEntriesTest, ASettingsFileWithNulBytesIsNamedInTheLogAndLeftAlone) {
    // The length is given because a plain C string would end at the first NUL, after 21 bytes. The
    // two lines before it take 12 + 9, then come 2 NULs, one 0xFF, and lines of 14 and 6: 44 in
    // all.
    const std::string damaged("[parametri]\nlingua=1\n\0\0\xff[ip_features]\nurl=x\n", 44);
    startWindow(damaged);
    EXPECT_EQ(logText(),
              "The settings file vesta_update.fc contains bytes that are not text: what follows them is "
              "not read, and the program will not change the file. Correct or delete it.\n");
    std::stringstream content;
    content << std::ifstream(settingsPath(), std::ios::binary).rdbuf();
    EXPECT_EQ(content.str(), damaged);
}

} // namespace
