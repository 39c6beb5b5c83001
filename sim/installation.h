#pragma once

#include "sim/bytes.h"
#include "sim/device_bus.h"
#include "sim/fault.h"
#include "sim/frame_session.h"
#include "sim/panel.h"
#include "sim/pty_server.h"
#include "sim/scenario.h"
#include "sim/trace.h"
#include "sim/wire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct Counters : SessionCounters, PanelCommands {};

// One simulated installation, a panel with its bus, served on a
// pseudo-terminal by a background thread:
//
//   sim::Installation inst(sim::Scenario::fromJson(text));
//   inst.start();
//   ... the host opens inst.ptyPath() at 57600 baud, 8E1 ...
//   inst.stop();
//
// All members may be called from any thread while it runs.
class Installation {
  public:
    explicit Installation(Scenario scenario);
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Before start(). The path becomes a symbolic link to the pseudo-terminal;
    // without one, the link is made in a private directory under /tmp.
    void setLinkPath(std::string path);
    // Before start(). Writes a decoded line per frame and reply; false when the file cannot be opened.
    bool setTraceFile(const std::string& path);
    // Before start(). Replaces the devices of banks 1 to 253 (plain memory, or the
    // scenario's modelled devices when it declares any).
    void setDeviceBus(std::shared_ptr<DeviceBus> bus);
    // Runs `inspect` on the devices while the panel is not serving a frame.
    void withDeviceBus(const std::function<void(DeviceBus&)>& inspect);

    // Another panel takes this one's place on the same line, as when the
    // installer swaps panels while the host keeps its port open.
    void replacePanel(const Scenario& scenario);

    // Throws std::runtime_error when the pseudo-terminal or the link cannot be made.
    void start();
    // Stops serving and removes the link; also done by the destructor.
    void stop();

    // The path the host opens; it stays valid across hang-ups.
    std::string ptyPath() const;
    // The pseudo-terminal's own name at this moment (/dev/pts/N).
    std::string slavePath() const;

    int baud() const;
    void setBaud(int baud);
    void setPacing(bool pace) { pace_ = pace; }

    void injectFault(const Fault& fault);
    // Applies `kind` to the next `count` frames the panel will receive.
    void failNextFrames(FaultKind kind, int count = 1);

    std::vector<TraceEntry> trace() const;
    std::vector<wire::Request> frames() const; // the frames understood, in order
    std::vector<MemoryWrite> writes() const;   // the writes carried out, in order (commands included)
    Counters counters() const;
    // Not const: a device model may answer a read with a side effect.
    Bytes memory(int bank, std::uint8_t page, std::uint32_t address, std::size_t length);
    void setMemory(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data);

    // A copy of the panel's boot loader: its flash and what it received.
    boot::PanelBootLoader bootLoader() const;

    // Waits until the panel has understood `count` frames in all; false on time-out.
    bool waitForFrames(int count, std::chrono::milliseconds timeout) const;

  private:
    void handleInput();
    void perform(const std::vector<Outgoing>& actions);

    mutable std::mutex mutex_; // guards everything below but the atomics and the thread
    mutable std::condition_variable framesChanged_;
    Panel panel_;
    Trace trace_;
    FrameSession session_;
    std::atomic<bool> pace_;
    PtyServer server_{mutex_, "sim", "link"}; // last: stops serving before the rest goes
};

} // namespace sim
