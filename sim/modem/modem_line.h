#pragma once

#include "sim/modem/modem.h"
#include "sim/pty_server.h"

#include <mutex>
#include <string>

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
    void receive();

    mutable std::mutex mutex_; // guards the modem and the line
    Modem modem_;
    PtyServer server_{mutex_, "modem", "modem"}; // last: stops serving before the modem goes
};

} // namespace sim::modem
