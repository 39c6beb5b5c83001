#pragma once

#include <atomic>
#include <cstdint>

// Every wait of the program goes through one clock, so that tests can run
// the fixed pauses (up to 40 s) without spending wall time on them.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleep(unsigned milliseconds) = 0;
    virtual std::uint64_t nowMs() = 0;
};

// The clock in use; a real monotonic clock until another is installed.
// Worker threads use it too: install a clock before starting them and keep
// it until they have ended.
Clock& currentClock();
// Installs a clock (nullptr restores the real one). The caller keeps ownership.
void installClock(Clock* clock);

void sleepMs(unsigned milliseconds);
std::uint64_t nowMs();

// A clock whose sleeps only advance a counter; for tests. Safe to share
// between the test and the worker threads it starts.
class ManualClock : public Clock {
public:
    void sleep(unsigned milliseconds) override { now_ += milliseconds; slept_ += milliseconds; }
    std::uint64_t nowMs() override { return now_; }
    void advance(std::uint64_t milliseconds) { now_ += milliseconds; }
    std::uint64_t totalSlept() const { return slept_; }

private:
    std::atomic<std::uint64_t> now_ = 0;
    std::atomic<std::uint64_t> slept_ = 0;
};
