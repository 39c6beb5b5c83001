#pragma once

#include "net/ftp_job.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Hands a call to the window's thread, which runs it later (the window: a
// queued event). Callable from any thread.
using WindowPoster = std::function<void(std::function<void()>)>;

// One FTP job on a worker thread of its own. The worker never touches the
// window: its result reaches the window's thread as a posted call, and
// running() turns false there once that call has run. Made, started, polled
// and destroyed on the window's thread; the destructor cancels the job and
// waits for the worker, so no worker outlives its owner.
class FtpJobThread {
  public:
    FtpJobThread(FtpJob job, WindowPoster post);
    ~FtpJobThread();
    FtpJobThread(const FtpJobThread&) = delete;
    FtpJobThread& operator=(const FtpJobThread&) = delete;

    void start();
    // True from start() until the job's end has been delivered to the window's thread.
    bool running() const;
    // The result, once running() is false.
    const FtpJobResult& result() const;
    // Asks the job to stop at its next pause or between sessions.
    void cancel();

  private:
    struct Delivery {
        bool delivered = false;
        FtpJobResult result;
    };

    FtpJob job_;
    WindowPoster post_;
    std::shared_ptr<Delivery> delivery_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::thread worker_;
};

// The touch-screen keypad's jobs run the same way as the board's.
using FtpJobThread_arv = FtpJobThread;
