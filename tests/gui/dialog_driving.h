#pragma once

#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/window.h>

#include <functional>
#include <typeinfo>

// Drives the program's modal dialogs from a test: `wxTEST_DIALOG(action,
// ExpectDialog<Dialog>(body))` runs `body` on the dialog `action` shows and
// closes it with the code `body` returns.
template <class T> class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
  public:
    explicit ExpectDialog(std::function<int(T*)> body) : body_(std::move(body)) {}

  protected:
    int OnInvoked(T* dialog) const override { return body_(dialog); }
    wxString GetDefaultDescription() const override { return typeid(T).name(); }

  private:
    std::function<int(T*)> body_;
};

// Presses a dialog's button as a click would.
inline void press(wxWindow* dialog, long id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// A control's label, "(none)" when the dialog has no such control.
inline wxString label(wxWindow* dialog, long id) {
    wxWindow* control = dialog->FindWindow(id);
    return control ? control->GetLabel() : wxString("(none)");
}
