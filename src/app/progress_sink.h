#pragma once

#include <string>

// The buttons of a message box a procedure asks the user through.
enum class AskButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// The one channel through which a procedure reports: the window's log and
// gauge, the locking of its procedure buttons and its message boxes.
// Procedures never touch widgets; the window implements this, tests script it.
// All texts are UTF-8.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    virtual void clearLog() = 0;
    // Appends the text at the end of the log; texts carry their own line breaks.
    virtual void log(const std::string& text) = 0;

    // Shows the gauge with value 0 and the given range.
    virtual void showGauge(int range) = 0;
    virtual void setGauge(int value) = 0;
    virtual void setRange(int range) = 0;
    // Hands the gauge to the link for its next block operation, which drives
    // it frame by frame and detaches it at the end.
    virtual void attachGauge() = 0;
    // True while the gauge is attached; the link takes it by detachGauge.
    virtual bool gaugeAttached() const = 0;
    virtual void detachGauge() = 0;

    // Disables the procedure buttons and lets the window show it.
    virtual void beginProcedure() = 0;
    // Hides the gauge and enables the procedure buttons again.
    virtual void endProcedure() = 0;

    // A modal message box; returns the button pressed.
    virtual Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) = 0;

    // Processes one pending user-interface event, if any, so the window stays alive.
    virtual void pumpEvents() = 0;
};
