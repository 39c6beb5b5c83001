/*
 * Samples the call stack of a stalled thread from outside it. A watcher thread compares the clock
 * with the last marked turn, signals the observed thread when it is late, and waits for the
 * handler to fill the shared frame buffer before printing it. Buffer and signal handler belong to
 * the whole process, so only one sampler may live at a time. Construct it on the thread to be
 * observed.
 */
#include "stall_sampler.h"

#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int maxFrames = 48;
void* frames[maxFrames];
// -1 means the handler has not answered yet.
std::atomic<int> frameCount = -1;

// Runs on the user-interface thread, stopped wherever it was.
void takeBacktrace(int) {
    frameCount = ::backtrace(frames, maxFrames);
}

// What the kernel counts for a thread, in ms: time on a processor, time ready but waiting for one.
struct ThreadTimes {
    double onProcessorMs = 0;
    double waitingMs = 0;
};

ThreadTimes timesOf(int threadId) {
    std::ifstream stats("/proc/self/task/" + std::to_string(threadId) + "/schedstat");
    unsigned long long onProcessorNs = 0;
    unsigned long long waitingNs = 0;
    stats >> onProcessorNs >> waitingNs;
    return {static_cast<double>(onProcessorNs) / 1e6, static_cast<double>(waitingNs) / 1e6};
}

} // namespace

StallSampler::StallSampler(unsigned thresholdMs)
    : thresholdMs_(thresholdMs), uiThread_(::pthread_self()), uiThreadId_(::gettid()),
      lastTurn_(Steady::now().time_since_epoch().count()) {
    // The first backtrace loads the unwinder; a signal handler must not be the one that does.
    ::backtrace(frames, maxFrames);
    struct sigaction action {};
    action.sa_handler = takeBacktrace;
    // Restartable system calls that the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR2, &action, nullptr);
    watcher_ = std::thread([this] { watch(); });
}

StallSampler::~StallSampler() {
    stop_ = true;
    // Joined before the default action is restored, because a SIGUSR2 sent after that would end
    // the process.
    watcher_.join();
    ::signal(SIGUSR2, SIG_DFL);
}

void StallSampler::turned() {
    lastTurn_ = Steady::now().time_since_epoch().count();
}

void StallSampler::watch() {
    Steady::rep seenTurn = 0;
    ThreadTimes atTurn;
    int samplesOfThisStall = 0;
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Steady::rep turn = lastTurn_;
        if (turn != seenTurn) {
            seenTurn = turn;
            atTurn = timesOf(uiThreadId_);
            samplesOfThisStall = 0;
        }
        const auto lateMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                Steady::now() - Steady::time_point(Steady::duration(turn)))
                                .count();
        // Samples fall due at multiples of the threshold: with 100 ms, the first at 100 ms late,
        // the second at 200, until a new turn resets the count.
        if (lateMs < static_cast<long>(thresholdMs_) * (samplesOfThisStall + 1))
            continue;
        ++samplesOfThisStall;
        frameCount = -1;
        ::pthread_kill(uiThread_, SIGUSR2);
        // Gives up after about 100 ms, so a missing answer cannot hang the watcher; the times are
        // still printed.
        for (int i = 0; i < 100 && frameCount < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const ThreadTimes now = timesOf(uiThreadId_);
        std::fprintf(stderr, "--- event loop %ld ms late: ran %.0f ms, waited %.0f ms for a processor; in:\n",
                     lateMs, now.onProcessorMs - atTurn.onProcessorMs, now.waitingMs - atTurn.waitingMs);
        if (frameCount > 0)
            ::backtrace_symbols_fd(frames, frameCount, STDERR_FILENO);
        std::fflush(stderr);
    }
}
