#pragma once

#include "ui/event_pumping_clock.h"

#include <wx/app.h>

class vesta_updateFrame;

// Starts the program: image formats, Italian, the main window shown
// centred; SIGTERM closes the window as the user would.
class vesta_updateApp : public wxApp {
  public:
    bool OnInit() override;
    int OnExit() override;

    // --service on the command line; set before the toolkit starts.
    static void setServiceMode(bool on) { serviceMode_ = on; }

    // Set VESTA_REPORT_SHOWN to have the program print a line on standard
    // output once its window is on screen (start-up measurement).
    static constexpr const char* reportShownVariable = "VESTA_REPORT_SHOWN";

  private:
    static void onTerminateSignal(int signal);
    void reportWhenShown();
    void onFirstIdle(wxIdleEvent& event);

    static inline bool serviceMode_ = false;
    EventPumpingClock clock_;
    vesta_updateFrame* frame_ = nullptr;
};

wxDECLARE_APP(vesta_updateApp);
