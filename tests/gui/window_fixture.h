#pragma once

#include "ui/main_window_ids.h"
#include "ui/vesta_update_frame.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <filesystem>
#include <optional>
#include <string>

// How the program was started: as the edition ships, or with --service.
// (A settings file with /parametri/service=1 gives service mode as well.)
enum class WindowMode { Edition, Service };

// A main window started as the program starts it, in a fresh temporary
// current directory holding the given settings file (none: no file).
class WindowTest : public ::testing::Test {
  protected:
    void TearDown() override;

    void startWindow(const std::optional<std::string>& settingsFile, WindowMode mode = WindowMode::Edition);
    // Starts with only /parametri/lingua set.
    void startWindowInLanguage(int language);

    template <class T> T* control(wxWindowID id) const {
        T* found = dynamic_cast<T*>(wxWindow::FindWindowById(id, frame_.get()));
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }

    // Deliver what a user's click or choice delivers.
    void click(wxWindowID id);
    void setChecked(wxWindowID id, bool checked);
    void choose(wxWindowID id, int index);

    std::string logText() const;
    std::filesystem::path settingsPath() const { return directory_ / "vesta_update.fc"; }
    // Lets the toolkit process what is pending, deletions included.
    static void settle();

    wxWeakRef<vesta_updateFrame> frame_;

  private:
    std::filesystem::path directory_;
    std::filesystem::path previousDirectory_;
};

// Expects one message box with this text and caption and answers it.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
  public:
    ExpectMessageBox(const wxString& text, const wxString& caption, int answerId)
        : text_(text), caption_(caption), answerId_(answerId) {}

  protected:
    int OnInvoked(wxMessageDialog* box) const override;
    wxString GetDefaultDescription() const override { return "message box \"" + text_ + "\""; }

  private:
    wxString text_;
    wxString caption_;
    int answerId_;
};

// Message n of the current language, as the window shows it.
wxString message(int n);

// What the title adds in a build that carries placeholder firmware; empty otherwise.
wxString demoBuildMark();
