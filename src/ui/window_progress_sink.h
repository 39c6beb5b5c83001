#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

class UpdatePage;
class wxTopLevelWindow;

// The main window's side of ProgressSink: the update page's log and gauge,
// the locking of its procedure buttons and the window's message boxes.
class WindowProgressSink : public ProgressSink {
  public:
    // Most events beginProcedure processes before the procedure blocks the thread.
    static constexpr int maxEventsAtBegin = 1000;

    WindowProgressSink(wxTopLevelWindow& window, UpdatePage& page, ProcedureContext& context);

    void clearLog() override;
    void log(const std::string& text) override;
    void showGauge(int range) override;
    void setGauge(int value) override;
    void setRange(int range) override;
    void attachGauge() override { gaugeAttached_ = true; }
    bool gaugeAttached() const override { return gaugeAttached_; }
    void detachGauge() override { gaugeAttached_ = false; }
    void beginProcedure() override;
    void endProcedure() override;
    Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) override;
    void pumpEvents() override;

    // True between beginProcedure and endProcedure.
    bool procedureBegun() const { return procedureBegun_; }

  private:
    void setProcedureButtonsEnabled(bool enabled);
    void offerVoiceStop();
    void repaintWindow();

    wxTopLevelWindow& window_;
    UpdatePage& page_;
    ProcedureContext& context_;
    bool gaugeAttached_ = false;
    bool procedureBegun_ = false;
};
