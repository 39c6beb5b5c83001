#pragma once

#include "app/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

// A test clock on which a second passes in a millisecond of real time: the
// program's long pauses take no time, yet a waiting thread still lets the
// others run. Safe to share between threads.
class ScaledClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override {
        now_ += milliseconds;
        slept_ += milliseconds;
        std::this_thread::sleep_for(std::chrono::microseconds(milliseconds));
    }
    std::uint64_t nowMs() override { return now_; }
    std::uint64_t totalSlept() const { return slept_; }

  private:
    std::atomic<std::uint64_t> now_ = 0;
    std::atomic<std::uint64_t> slept_ = 0;
};
