// The log's context menu: what an installer hands to support.
#include "window_fixture.h"

#include "ui/window_texts.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

using namespace MainWindowId;

namespace {

// Checks the texts of the log's context menu and what its copy and save actions deliver. SetUp
// fills the log with known text that includes an en dash and accented letters, so a wrong encoding
// shows up. The tests call the menu object directly instead of opening a popup.
class LogMenuTest : public WindowTest {
  protected:
    void SetUp() override {
        startWindowInLanguage(1);
        ASSERT_TRUE(frame_);
        log_ = control<wxTextCtrl>(ID_TEXTCTRL1);
        log_->SetValue(wxString::FromUTF8("Found panel Tessora 15 terminali\nUpdating reader 1 – àèé\n"));
    }

    // Gives back a marker text when the clipboard cannot be opened or holds no text, so the
    // comparison that follows fails with a readable reason.
    static wxString clipboardText() {
        wxClipboardLocker locker;
        wxTextDataObject data;
        if (!locker || !wxTheClipboard->GetData(data))
            return "<no text on the clipboard>";
        return data.GetText();
    }

    wxTextCtrl* log_ = nullptr;
};

TEST_F(LogMenuTest, LabelsInTheUsersLanguage) {
    EXPECT_EQ(copyLogText(), "Copy");
    EXPECT_EQ(saveLogText(), wxString::FromUTF8("Save log…"));
}

TEST_F(LogMenuTest, CopyTakesTheSelectionOrTheWholeLog) {
    frame_->logMenu().copyToClipboard();
    EXPECT_EQ(clipboardText(), log_->GetValue());

    log_->SetSelection(0, 5);
    frame_->logMenu().copyToClipboard();
    EXPECT_EQ(clipboardText(), "Found");
}

TEST_F(LogMenuTest, SaveWritesTheWholeLogAsUtf8) {
    const std::string path = (std::filesystem::temp_directory_path() / "vesta_log_menu_test.txt").string();
    ASSERT_TRUE(frame_->logMenu().saveTo(path));
    std::ostringstream saved;
    // Binary mode keeps the bytes as they were saved, with no newline translation before the
    // comparison.
    saved << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(saved.str(), "Found panel Tessora 15 terminali\nUpdating reader 1 – àèé\n");
    std::filesystem::remove(path);
}

TEST_F(LogMenuTest, AFileThatCannotBeWrittenIsReported) {
    // A directory cannot be opened as a file for writing.
    EXPECT_FALSE(frame_->logMenu().saveTo(std::filesystem::temp_directory_path().string()));
}

} // namespace
