#pragma once

#include <wx/modalhook.h>

#include <functional>
#include <string>
#include <vector>

// How long the window's event loop goes without a turn while `work` runs. The
// work starts from inside a running event loop, as a click starts a
// procedure; a 20 ms timer ticks whenever the loop gets a turn (at the link's
// waits, the pauses, before every frame), and the longest interval between
// two ticks, or between a tick and the start or the end, is the answer in ms.
double longestEventLoopGapMs(const std::function<void()>& work);

// The same, with what the machine adds told apart: during each gap, the time
// the window's thread spent ready to run but waiting for a processor (other
// programs' work on a loaded machine) is known to the kernel.
struct EventLoopGaps {
    double longestMs = 0;             // as the user sees it
    double waitingForProcessorMs = 0; // of that longest gap
    double longestOwnMs = 0;          // the longest gap less its waiting for a processor
};
EventLoopGaps measureEventLoopGaps(const std::function<void()>& work);

// Answers every modal box without showing it: No to a question, OK to
// anything else; keeps their texts in order.
class AnswerEveryBox : public wxModalDialogHook {
  public:
    AnswerEveryBox() { Register(); }
    ~AnswerEveryBox() override { Unregister(); }

    const std::vector<std::string>& texts() const { return texts_; }

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

  private:
    std::vector<std::string> texts_;
};
