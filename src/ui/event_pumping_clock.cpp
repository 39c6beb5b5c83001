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

WaitOutcome EventPumpingClock::waitFor(int descriptor, Readiness readiness, unsigned timeoutMs) {
    // Only the user-interface thread may process the window's events.
    if (!wxThread::IsMain())
        return pollDescriptor(descriptor, readiness, timeoutMs);
    const std::uint64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        const std::uint64_t now = nowMs();
        const unsigned left = now < deadline ? static_cast<unsigned>(deadline - now) : 0;
        const WaitOutcome outcome = pollDescriptor(descriptor, readiness, std::min(left, sliceMs));
        if (outcome != WaitOutcome::TimedOut || left <= sliceMs)
            return outcome;
        // Bounded, so that a stream of events cannot keep an arrived reply waiting.
        const std::uint64_t eventsEnd = nowMs() + sliceMs;
        while (nowMs() < eventsEnd && processOnePendingEvent()) {
        }
    }
}
