// The start-up reference of scripts/bench-startup: one empty frame of the
// same toolkit, shown, and the same "window shown" line as vesta_update.
#include <wx/app.h>
#include <wx/frame.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

class BareFrameApp : public wxApp {
  public:
    bool OnInit() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "bare frame");
        frame_->Show();
        SetSignalHandler(SIGTERM, [](int) {
            static_cast<BareFrameApp*>(wxTheApp)->frame_->Close(true);
            // A close from a signal has no user event behind it to run the deletion.
            wxWakeUpIdle();
        });
        if (std::getenv("VESTA_REPORT_SHOWN"))
            frame_->Bind(wxEVT_IDLE, &BareFrameApp::onFirstIdle, this);
        return true;
    }

  private:
    void onFirstIdle(wxIdleEvent& event) {
        std::printf("bare_frame: window shown\n");
        std::fflush(stdout);
        frame_->Unbind(wxEVT_IDLE, &BareFrameApp::onFirstIdle, this);
        event.Skip();
    }

    wxFrame* frame_ = nullptr;
};

wxIMPLEMENT_APP(BareFrameApp);
