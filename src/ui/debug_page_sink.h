#pragma once

#include "app/progress_sink.h"

class wxGauge;

// The "Debug" page's channel for its transfers: the link drives the page's
// own gauge; the log, the message boxes and the event pump are the window's.
class DebugPageSink : public ProgressSink {
  public:
    DebugPageSink(wxGauge& gauge, ProgressSink& window) : gauge_(gauge), window_(window) {}

    void clearLog() override { window_.clearLog(); }
    void log(const std::string& text) override { window_.log(text); }
    void showGauge(int range) override;
    void setGauge(int value) override;
    void setRange(int range) override;
    void attachGauge() override { attached_ = true; }
    bool gaugeAttached() const override { return attached_; }
    void detachGauge() override { attached_ = false; }
    // The page's commands are no procedures: they lock nothing.
    void beginProcedure() override {}
    void endProcedure() override {}
    Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) override {
        return window_.ask(text, caption, buttons);
    }
    void pumpEvents() override { window_.pumpEvents(); }

  private:
    wxGauge& gauge_;
    ProgressSink& window_;
    bool attached_ = false;
};
