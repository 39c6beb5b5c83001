#pragma once

#include "app/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace net_faults {

// The matrix's clock: the program's pauses take a thousandth of their time
// (or another share)
// and its waits for a device a twentieth (at least 300 ms), while the clock
// counts every pause and every expired wait in full and nothing for the
// device's own answers. So a cell's time on this clock is what the
// procedure's bound is made of (time-outs x attempts + pauses), the same on
// a loaded machine as on an idle one. Safe to share with worker threads.
class FaultClock : public Clock {
  public:
    static constexpr unsigned waitSpeedUp = 20;
    // Shorter waits are not shortened: a device needs some real time to answer.
    static constexpr unsigned shortestScaledWaitMs = 300;

    explicit FaultClock(unsigned sleepSpeedUp = 1000) : sleepSpeedUp_(sleepSpeedUp) {}

    void sleep(unsigned milliseconds) override {
        now_ += milliseconds;
        std::this_thread::sleep_for(std::chrono::microseconds(milliseconds * 1000ull / sleepSpeedUp_));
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
    const unsigned sleepSpeedUp_;
    std::atomic<std::uint64_t> now_ = 0;
};

// A FaultClock installed for the scope's lifetime.
class InstalledFaultClock {
  public:
    explicit InstalledFaultClock(unsigned sleepSpeedUp = 1000) : clock(sleepSpeedUp) { installClock(&clock); }
    ~InstalledFaultClock() { installClock(nullptr); }
    InstalledFaultClock(const InstalledFaultClock&) = delete;
    InstalledFaultClock& operator=(const InstalledFaultClock&) = delete;

    FaultClock clock;
};

} // namespace net_faults
