#pragma once
// What the start-up references of scripts/bench-startup share: the frame
// they build is shown, the first idle time after it prints the same
// "window shown" line as vesta_update, and SIGTERM closes it.
#include <wx/app.h>
#include <wx/frame.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

class ReferenceApp : public wxApp {
  public:
    bool OnInit() override {
        frame_ = buildFrame();
        frame_->Show();
        SetSignalHandler(SIGTERM, [](int) {
            static_cast<ReferenceApp*>(wxTheApp)->frame_->Close(true);
            // A close from a signal has no user event behind it to run the deletion.
            wxWakeUpIdle();
        });
        if (std::getenv("VESTA_REPORT_SHOWN"))
            frame_->Bind(wxEVT_IDLE, &ReferenceApp::onFirstIdle, this);
        return true;
    }

  protected:
    virtual wxFrame* buildFrame() = 0;
    virtual const char* name() const = 0;

  private:
    void onFirstIdle(wxIdleEvent& event) {
        std::printf("%s: window shown\n", name());
        std::fflush(stdout);
        frame_->Unbind(wxEVT_IDLE, &ReferenceApp::onFirstIdle, this);
        event.Skip();
    }

    wxFrame* frame_ = nullptr;
};
