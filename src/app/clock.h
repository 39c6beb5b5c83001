#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// What a wait on a descriptor waits for, and how it ended.
enum class Readiness { Readable, Writable };
enum class WaitOutcome {
    Ready,    // the descriptor is ready for what was asked
    HungUp,   // the other side hung up or the descriptor failed; a read tells which
    TimedOut, // nothing within the time-out
    Failed,   // the wait itself failed
};

// Every wait of the program goes through one clock, so that tests can run
// the fixed pauses (up to 40 s) without spending wall time on them, and so
// that the window can stay alive during every wait.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual void sleep(unsigned milliseconds) = 0;
    virtual std::uint64_t nowMs() = 0;
    // Waits until the descriptor is ready or timeoutMs of real time has
    // passed. The default waits in one piece; the window's clock keeps
    // processing its events meanwhile.
    virtual WaitOutcome waitFor(int descriptor, Readiness readiness, unsigned timeoutMs);
};

// The clock in use; a real monotonic clock until another is installed.
// Worker threads use it too: install a clock before starting them and keep
// it until they have ended.
Clock& currentClock();
// Installs a clock (nullptr restores the real one). The caller keeps ownership.
void installClock(Clock* clock);

void sleepMs(unsigned milliseconds);
std::uint64_t nowMs();
// The one wait for a descriptor (serial port, socket) of the core, through the installed clock.
WaitOutcome waitForDescriptor(int descriptor, Readiness readiness, unsigned timeoutMs);
// One uninterrupted wait of the operating system, for the clocks themselves.
WaitOutcome pollDescriptor(int descriptor, Readiness readiness, unsigned timeoutMs);

// A moment in real time that a descriptor wait must not pass: the devices'
// time-outs are real time on every clock.
class Deadline {
  public:
    explicit Deadline(unsigned fromNowMs)
        : at_(std::chrono::steady_clock::now() + std::chrono::milliseconds(fromNowMs)) {}
    // Milliseconds left, rounded up so that a wait never ends early; 0 once passed.
    unsigned remainingMs() const;
    bool operator<(const Deadline& other) const { return at_ < other.at_; }

  private:
    std::chrono::steady_clock::time_point at_;
};

// waitForDescriptor for the time left until the deadline.
WaitOutcome waitForDescriptorUntil(int descriptor, Readiness readiness, const Deadline& deadline);

// A clock whose sleeps only advance a counter; for tests. Descriptor waits
// stay real. Safe to share between the test and the worker threads it starts.
class ManualClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override {
        now_ += milliseconds;
        slept_ += milliseconds;
    }
    std::uint64_t nowMs() override { return now_; }
    void advance(std::uint64_t milliseconds) { now_ += milliseconds; }
    std::uint64_t totalSlept() const { return slept_; }

  private:
    std::atomic<std::uint64_t> now_ = 0;
    std::atomic<std::uint64_t> slept_ = 0;
};
