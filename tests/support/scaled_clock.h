#pragma once

#include "app/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

// A test clock on which time runs `speedUp` times faster than real time
// (by default a second passes in a millisecond): the program's long pauses
// take little time, yet a waiting thread still lets the others run. Safe to
// share between threads.
class ScaledClock : public Clock {
  public:
    explicit ScaledClock(unsigned speedUp = 1000) : speedUp_(speedUp) {}

    void sleep(unsigned milliseconds) override {
        now_ += milliseconds;
        slept_ += milliseconds;
        std::this_thread::sleep_for(std::chrono::microseconds(milliseconds * 1000ull / speedUp_));
    }
    std::uint64_t nowMs() override { return now_; }
    std::uint64_t totalSlept() const { return slept_; }

  private:
    const unsigned speedUp_;
    std::atomic<std::uint64_t> now_ = 0;
    std::atomic<std::uint64_t> slept_ = 0;
};
