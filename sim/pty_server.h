#pragma once

#include "sim/pty_line.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

// A device's pseudo-terminal served by a background thread: the link (in a
// private directory under /tmp unless the owner names one), the thread that
// waits for the host's bytes or for the quiet gap that ends an unfinished
// packet, and the pipe that wakes it to stop. The owner's mutex guards the
// line as it guards the device behind it, so one lock covers both.
class PtyServer {
  public:
    // What the serving thread asks of the device.
    struct Device {
        std::function<bool()> expectsQuiet; // called with the owner's mutex held
        std::function<void()> quiet;        // the quiet gap passed; called with the mutex held
        std::function<void()> readable;     // the host sent bytes; called without the mutex
    };

    // A private link is "/tmp/vesta-<directoryName>-XXXXXX/<linkName>".
    PtyServer(std::mutex& ownerMutex, std::string directoryName, std::string linkName);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Before start(); takes the owner's mutex.
    void setLinkPath(std::string path);
    // Makes the line and starts serving; a second call does nothing. Takes the
    // owner's mutex; throws std::runtime_error when the line cannot be made.
    void start(Device device);
    // Stops serving, closes the line and removes a private link. Takes the owner's mutex.
    void stop();

    // Both take the owner's mutex.
    std::string ptyPath() const;
    std::string slavePath() const;

    // With the owner's mutex held, while running.
    PtyLine& line() { return *line_; }
    // Set while stopping, for the device's paced writes to give up.
    const std::atomic<bool>& stopping() const { return stopping_; }

  private:
    void serve();

    std::mutex& mutex_;
    const std::string directoryName_;
    const std::string linkName_;
    Device device_;
    std::unique_ptr<PtyLine> line_;
    std::string linkPath_;
    std::string privateDir_;
    std::atomic<bool> stopping_{false};
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace sim
