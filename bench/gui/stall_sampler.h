#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>

// Tells which call held the window: while it lives, a 5 ms timer of the event
// loop marks every turn, and a watcher thread, finding the loop late by more
// than thresholdMs, stops the user-interface thread with a signal every
// thresholdMs and prints the functions it is in to the error stream.
// Each report says how much of the delay the thread ran and how much it
// waited for a processor. A diagnostic of the event-loop benchmark; the
// program needs -rdynamic for the names.
class StallSampler {
  public:
    explicit StallSampler(unsigned thresholdMs);
    ~StallSampler();
    StallSampler(const StallSampler&) = delete;
    StallSampler& operator=(const StallSampler&) = delete;

    // Called on every turn of the event loop.
    void turned();

  private:
    void watch();

    using Steady = std::chrono::steady_clock;

    const unsigned thresholdMs_;
    const pthread_t uiThread_;
    const int uiThreadId_;
    std::atomic<Steady::rep> lastTurn_;
    std::atomic<bool> stop_ = false;
    std::thread watcher_;
};
