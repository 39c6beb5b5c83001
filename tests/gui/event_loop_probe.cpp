/*
 * Times how long an event loop is kept from its turns while a piece of work runs. A one-shot timer
 * starts the work from inside a private loop, so the ticks of a second timer get through only
 * where the work lets events be processed. Each tick closes one gap in the log and opens the next.
 * The modal hook at the end is independent of this and collects message texts.
 */
#include "event_loop_probe.h"

#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace {

using Steady = std::chrono::steady_clock;

constexpr int tickMs = 20;

double millisecondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// How long this thread has waited for a processor while ready to run, in ms
// (the kernel's scheduler statistics; 0 where it keeps none).
double waitedForProcessorMs() {
    std::ifstream stats("/proc/thread-self/schedstat");
    unsigned long long onProcessorNs = 0;
    unsigned long long waitingNs = 0;
    if (!(stats >> onProcessorNs >> waitingNs))
        return 0;
    return static_cast<double>(waitingNs) / 1e6;
}

// One turn of the loop after another: the gaps between them.
class TurnLog {
  public:
    void start() {
        lastTurn_ = Steady::now();
        lastWaited_ = waitedForProcessorMs();
    }
    void turn() {
        const Steady::time_point now = Steady::now();
        const double waited = waitedForProcessorMs();
        const double gap = millisecondsBetween(lastTurn_, now);
        const double waiting = waited - lastWaited_;
        // The longest gap and the longest own time may belong to different gaps. A gap of 100 ms
        // with 70 ms of waiting, then one of 60 ms with none, gives 100, 70 and 60.
        if (gap > gaps_.longestMs)
            gaps_ = EventLoopGaps{gap, waiting, std::max(gaps_.longestOwnMs, gap - waiting)};
        else
            gaps_.longestOwnMs = std::max(gaps_.longestOwnMs, gap - waiting);
        lastTurn_ = now;
        lastWaited_ = waited;
    }
    const EventLoopGaps& gaps() const { return gaps_; }

  private:
    Steady::time_point lastTurn_;
    double lastWaited_ = 0;
    EventLoopGaps gaps_;
};

} // namespace

double longestEventLoopGapMs(const std::function<void()>& work) {
    return measureEventLoopGaps(work).longestMs;
}

EventLoopGaps measureEventLoopGaps(const std::function<void()>& work) {
    wxGUIEventLoop loop;
    TurnLog turns;
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { turns.turn(); });
    wxTimer start;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        turns.start();
        ticker.Start(tickMs);
        work();
        ticker.Stop();
        // Closes the last gap; work that yields to no event is measured by this call alone.
        turns.turn();
        loop.Exit();
    });
    start.StartOnce(1);
    loop.Run();
    return turns.gaps();
}

int AnswerEveryBox::Enter(wxDialog* dialog) {
    const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    // wxID_NONE lets a dialog of another kind open as usual.
    if (!box)
        return wxID_NONE;
    texts_.push_back(box->GetMessage().utf8_string());
    return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
}
