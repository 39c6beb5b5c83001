#include "app/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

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

Clock& currentClock() {
    Clock* clock = installed.load();
    return clock ? *clock : steadyClock;
}

void installClock(Clock* clock) { installed = clock; }

void sleepMs(unsigned milliseconds) { currentClock().sleep(milliseconds); }

std::uint64_t nowMs() { return currentClock().nowMs(); }
