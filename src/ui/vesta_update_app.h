#pragma once

#include "ui/event_pumping_clock.h"

#include <wx/app.h>

#include <string>

class vesta_updateFrame;

// Starts the program: image formats, Italian, the main window shown
// centred; SIGTERM closes the window as the user would.
class vesta_updateApp : public wxApp {
  public:
    bool OnInit() override;
    int OnExit() override;

    // --service on the command line; set before the toolkit starts.
    static void setServiceMode(bool on) { serviceMode_ = on; }
    // The support trace's file (--trace or the settings); empty for none.
    static void setTraceFile(const std::string& path) { traceFile_ = path; }

    // Set VESTA_REPORT_SHOWN to have the program print a line on standard
    // output once its window is on screen (start-up measurement).
    static constexpr const char* reportShownVariable = "VESTA_REPORT_SHOWN";

  private:
    static void onTerminateSignal(int signal);
    void reportWhenShown();
    void onFirstIdle(wxIdleEvent& event);

    static inline bool serviceMode_ = false;
    static inline std::string traceFile_;
    EventPumpingClock clock_;
    vesta_updateFrame* frame_ = nullptr;
};

wxDECLARE_APP(vesta_updateApp);
