#pragma once

#include "sim/modem/modem.h"
#include "sim/pty_line.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sim::modem {

// A modem served on a pseudo-terminal of its own by a background thread, the
// way an installer plugs it into a second COM port:
//
//   sim::modem::ModemLine modem(sim::modem::modemConfigFromJson(R"({"kind": "telquo"})"));
//   modem.start();
//   ... the host opens modem.ptyPath() at 19200 baud, 8E1 ...
//   modem.stop();
class ModemLine {
  public:
    explicit ModemLine(ModemConfig config);
    ~ModemLine();
    ModemLine(const ModemLine&) = delete;
    ModemLine& operator=(const ModemLine&) = delete;

    // Before start(); without one, the link is made in a private directory under /tmp.
    void setLinkPath(std::string path);
    // Throws std::runtime_error when the pseudo-terminal cannot be made.
    void start();
    void stop();

    std::string ptyPath() const;
    std::string slavePath() const;
    // A copy of the modem, taken between packets.
    Modem modem() const;

  private:
    void serve();

    mutable std::mutex mutex_;
    Modem modem_;
    std::unique_ptr<PtyLine> line_;
    std::string linkPath_;
    std::string privateDir_;
    std::atomic<bool> stopping_{false};
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace sim::modem
