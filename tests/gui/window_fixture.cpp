/*
 * Runs the real main window inside a test. startWindow() moves the process into a fresh temporary
 * directory, writes the settings there and builds the frame; TearDown() undoes this in reverse.
 * User actions are imitated by events processed on the spot, so the handler has finished when
 * click(), setChecked() or choose() returns. A modal box opened meanwhile is answered by
 * ExpectMessageBox.
 */
#include "window_fixture.h"

#include "images/placeholder_items.h"
#include "text/message_catalogue.h"
#include "text/program_texts.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <fstream>

using namespace MainWindowId;

void WindowTest::startWindow(const std::optional<std::string>& settingsFile, WindowMode mode) {
    previousDirectory_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "vesta_window_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then names the new directory. On
    // failure directory_ stays empty and TearDown() removes nothing.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
    if (settingsFile)
        std::ofstream(settingsPath()) << *settingsFile;

    // What the application object does before it builds the window.
    MessageCatalogue::select(MessageCatalogue::Italian);
    frame_ = new vesta_updateFrame(nullptr, mode == WindowMode::Service);
    frame_->Show();
    settle();
}

void WindowTest::startWindowInLanguage(int language) {
    startWindow("[parametri]\nlingua=" + std::to_string(language) + "\n");
}

void WindowTest::TearDown() {
    if (frame_)
        frame_->Destroy();
    // Destroy() only queues a top-level window for deletion; settle() carries it out, before the
    // directory is left and removed.
    settle();
    if (!previousDirectory_.empty())
        std::filesystem::current_path(previousDirectory_);
    if (!directory_.empty())
        std::filesystem::remove_all(directory_);
}

void WindowTest::settle() {
    // With true, a call made while another yield is running returns quietly instead of raising an
    // assertion. The idle pass then deletes the objects that are waiting for it.
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

void WindowTest::click(wxWindowID id) {
    wxWindow* button = control<wxWindow>(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void WindowTest::setChecked(wxWindowID id, bool checked) {
    wxCheckBox* box = control<wxCheckBox>(id);
    // SetValue sends no event, so the handler would not notice the change; the event follows by
    // hand, with the new state as its integer.
    box->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(checked);
    box->GetEventHandler()->ProcessEvent(event);
}

void WindowTest::choose(wxWindowID id, int index) {
    wxChoice* choice = control<wxChoice>(id);
    // As with the check box, the selection is set first, so a handler that asks the control sees
    // the new index.
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

std::string WindowTest::logText() const {
    return control<wxTextCtrl>(ID_TEXTCTRL1)->GetValue().utf8_string();
}

// A wrong text or caption is recorded without stopping, and the box still gets its answer.
int ExpectMessageBox::OnInvoked(wxMessageDialog* box) const {
    EXPECT_EQ(box->GetMessage().utf8_string(), text_.utf8_string());
    EXPECT_EQ(box->GetCaption().utf8_string(), caption_.utf8_string());
    return answerId_;
}

wxString message(int n) {
    return wxString::FromUTF8(MessageCatalogue::text(n));
}

wxString demoBuildMark() {
    return ImageCatalogue::carriesPlaceholders() ? wxString::FromUTF8(ProgramText::demoBuildMark())
                                                 : wxString();
}
