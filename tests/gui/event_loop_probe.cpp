#include "event_loop_probe.h"

#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>

namespace {

using Steady = std::chrono::steady_clock;

constexpr int tickMs = 20;

double millisecondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

double longestEventLoopGapMs(const std::function<void()>& work) {
    wxGUIEventLoop loop;
    Steady::time_point lastTurn;
    double longest = 0;
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Steady::time_point now = Steady::now();
        longest = std::max(longest, millisecondsBetween(lastTurn, now));
        lastTurn = now;
    });
    wxTimer start;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        lastTurn = Steady::now();
        ticker.Start(tickMs);
        work();
        ticker.Stop();
        longest = std::max(longest, millisecondsBetween(lastTurn, Steady::now()));
        loop.Exit();
    });
    start.StartOnce(1);
    loop.Run();
    return longest;
}

int AnswerEveryBox::Enter(wxDialog* dialog) {
    const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box)
        return wxID_NONE;
    texts_.push_back(box->GetMessage().utf8_string());
    return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
}
