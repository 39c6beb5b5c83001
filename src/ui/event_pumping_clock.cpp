#include "ui/event_pumping_clock.h"

#include "ui/event_pump.h"

#include <wx/thread.h>

#include <algorithm>
#include <chrono>
#include <thread>

void EventPumpingClock::sleep(unsigned milliseconds) {
    // Only the window's own thread may process its events; a worker just waits.
    if (!wxThread::IsMain()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    const std::uint64_t deadline = nowMs() + milliseconds;
    for (;;) {
        while (nowMs() < deadline && processOnePendingEvent()) {
        }
        const std::uint64_t now = nowMs();
        if (now >= deadline)
            return;
        const std::uint64_t slice = std::min<std::uint64_t>(deadline - now, sliceMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
}

std::uint64_t EventPumpingClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
