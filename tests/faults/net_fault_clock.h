#pragma once

#include "app/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace net_faults {

// The matrix's clock: the program's pauses take a thousandth of their time
// and its waits for a device a twentieth (at least 300 ms), while the clock
// counts every pause and every expired wait in full and nothing for the
// device's own answers. So a cell's time on this clock is what the
// procedure's bound is made of (time-outs x attempts + pauses), the same on
// a loaded machine as on an idle one. Safe to share with worker threads.
class FaultClock : public Clock {
  public:
    static constexpr unsigned sleepSpeedUp = 1000;
    static constexpr unsigned waitSpeedUp = 20;
    // Shorter waits are not shortened: a device needs some real time to answer.
    static constexpr unsigned shortestScaledWaitMs = 300;

    void sleep(unsigned milliseconds) override {
        now_ += milliseconds;
        std::this_thread::sleep_for(std::chrono::microseconds(milliseconds * 1000ull / sleepSpeedUp));
    }

    std::uint64_t nowMs() override { return now_; }

    WaitOutcome waitFor(int descriptor, Readiness readiness, unsigned timeoutMs) override {
        const unsigned realMs = std::min(timeoutMs, std::max(timeoutMs / waitSpeedUp, shortestScaledWaitMs));
        const WaitOutcome outcome = pollDescriptor(descriptor, readiness, realMs);
        if (outcome == WaitOutcome::TimedOut)
            now_ += timeoutMs;
        return outcome;
    }

  private:
    std::atomic<std::uint64_t> now_ = 0;
};

// A FaultClock installed for the scope's lifetime.
class InstalledFaultClock {
  public:
    InstalledFaultClock() { installClock(&clock); }
    ~InstalledFaultClock() { installClock(nullptr); }
    InstalledFaultClock(const InstalledFaultClock&) = delete;
    InstalledFaultClock& operator=(const InstalledFaultClock&) = delete;

    FaultClock clock;
};

} // namespace net_faults
