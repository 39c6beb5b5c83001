/*
 * Installs the clock, the SIGTERM handler and the support trace around one main frame. OnInit()
 * builds the frame before starting the trace, which needs the frame's progress sink; OnExit()
 * stops the trace, then removes the clock.
 */
#include "ui/vesta_update_app.h"

#include "link/support_trace_session.h"
#include "text/message_catalogue.h"
#include "ui/vesta_update_frame.h"

#include <wx/image.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

bool vesta_updateApp::OnInit() {
    wxInitAllImageHandlers();
    MessageCatalogue::select(MessageCatalogue::Italian);
    installClock(&clock_);
    SetSignalHandler(SIGTERM, &vesta_updateApp::onTerminateSignal);

    frame_ = new vesta_updateFrame(nullptr, serviceMode_);
    frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        // Destroy events of child windows also propagate here; only the frame's own may clear the
        // pointer that onTerminateSignal() tests.
        if (event.GetEventObject() == frame_)
            frame_ = nullptr;
        event.Skip();
    });
    frame_->Show();
    SetTopWindow(frame_);
    startSupportTrace(traceFile_, frame_->progressSink());
    if (std::getenv(reportShownVariable))
        reportWhenShown();
    return true;
}

int vesta_updateApp::OnExit() {
    stopSupportTrace();
    // clock_ is a member of the application, so the installed pointer must go before it does.
    installClock(nullptr);
    return wxApp::OnExit();
}

// Called from the event loop, not from the signal itself.
void vesta_updateApp::onTerminateSignal(int) {
    vesta_updateApp& app = wxGetApp();
    if (app.frame_)
        app.frame_->closeWhenIdle();
}

// The first idle time after showing comes once the window has been mapped and drawn.
void vesta_updateApp::reportWhenShown() {
    frame_->Bind(wxEVT_IDLE, &vesta_updateApp::onFirstIdle, this);
}

void vesta_updateApp::onFirstIdle(wxIdleEvent& event) {
    std::printf("vesta_update: window shown\n");
    std::fflush(stdout);
    // Without this, later idle events would print the line again.
    frame_->Unbind(wxEVT_IDLE, &vesta_updateApp::onFirstIdle, this);
    event.Skip();
}
