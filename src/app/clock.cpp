/*
 * Routes the program's sleeps, time readings and descriptor waits through the installed clock, or
 * through a steady one when none is set. Unless a clock overrides waitFor, its descriptor waits
 * end in pollDescriptor, which counts real time even when that clock's own time is simulated.
 */
#include "app/clock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

class SteadyClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    std::uint64_t nowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SteadyClock steadyClock;
std::atomic<Clock*> installed = nullptr;

} // namespace

WaitOutcome Clock::waitFor(int descriptor, Readiness readiness, unsigned timeoutMs) {
    return pollDescriptor(descriptor, readiness, timeoutMs);
}

Clock& currentClock() {
    Clock* clock = installed.load();
    return clock ? *clock : steadyClock;
}

void installClock(Clock* clock) {
    installed = clock;
}

void sleepMs(unsigned milliseconds) {
    currentClock().sleep(milliseconds);
}

std::uint64_t nowMs() {
    return currentClock().nowMs();
}

WaitOutcome waitForDescriptor(int descriptor, Readiness readiness, unsigned timeoutMs) {
    return currentClock().waitFor(descriptor, readiness, timeoutMs);
}

unsigned Deadline::remainingMs() const {
    const auto left = at_ - Steady::now();
    if (left <= Steady::duration::zero())
        return 0;
    // With 0.3 ms left this gives 1; a 0 would turn the last wait into an immediate poll.
    return static_cast<unsigned>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

WaitOutcome waitForDescriptorUntil(int descriptor, Readiness readiness, const Deadline& deadline) {
    return waitForDescriptor(descriptor, readiness, deadline.remainingMs());
}

WaitOutcome pollDescriptor(int descriptor, Readiness readiness, unsigned timeoutMs) {
    if (descriptor < 0)
        return WaitOutcome::Failed;
    const short wanted = readiness == Readiness::Readable ? POLLIN : POLLOUT;
    // Set once, outside the loop: a 1000 ms wait interrupted by a signal after 400 ms resumes with
    // about 600, not a fresh 1000.
    const Deadline deadline(timeoutMs);
    for (;;) {
        pollfd entry{descriptor, wanted, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingMs()));
        // poll reports hang-ups and errors unasked. Readiness is tested first, so data that
        // arrived before a hang-up still counts as Ready.
        if (ready > 0)
            return (entry.revents & wanted) != 0 ? WaitOutcome::Ready : WaitOutcome::HungUp;
        if (ready == 0)
            return WaitOutcome::TimedOut;
        if (errno != EINTR)
            return WaitOutcome::Failed;
    }
}
