#pragma once

#include "sim/bytes.h"
#include "sim/fault.h"
#include "sim/gsm_scenario.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "sim/trace.h"
#include "sim/wire.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace sim {

// Something the transport must do, in order.
struct Outgoing {
    Bytes wire;                   // bytes to send, scrambled
    int baud = 0;                 // the panel's rate for them
    std::size_t requestBytes = 0; // size of the request they answer, for pacing its arrival
    bool hangUp = false;          // drop the line instead of sending
};

struct SessionCounters {
    int framesReceived = 0;   // understood frames (their numbers run 1..framesReceived)
    int framesRejected = 0;   // headers that did not decode: bad checksum, wrong key, unknown request
    int framesIncomplete = 0; // frames whose data stopped coming
    int repliesSent = 0;
    int faultsApplied = 0;
    int hangUps = 0;
    int rateMismatches = 0; // frames that arrived while the host's port was set to another rate
};

// The panel's frame receiver: cuts the incoming byte stream into frames,
// undoes the scramble, lets the panel answer, applies planned faults and
// records everything. It knows nothing of the transport beneath it.
class FrameSession {
  public:
    FrameSession(Panel& panel, Trace& trace, PositionScramble mode)
        : panel_(panel), trace_(trace), mode_(mode) {}

    void addFault(const Fault& fault) { faults_.add(fault); }
    // The GSM communicator that answers its raw scenario request on the line; none by default.
    void setGsmScenarios(std::optional<std::vector<GsmScenario>> scenarios) {
        gsmScenarios_ = std::move(scenarios);
    }

    // Bytes from the line; `hostBaud` is the rate the host set on its port (0 when unknown).
    std::vector<Outgoing> receive(const std::uint8_t* data, std::size_t count, int hostBaud);
    // The line has been quiet for a while: an unfinished frame is dropped and
    // the receiver, if it was skipping input after a bad header, listens again.
    void quiet();
    // True while the receiver waits for the rest of a frame or skips input; the transport then calls quiet()
    // after a gap.
    bool expectsQuiet() const { return skipping_ || !buffer_.empty(); }

    const SessionCounters& counters() const { return counters_; }
    const std::vector<wire::Request>& frames() const { return frames_; }

  private:
    std::optional<wire::Request> decodeHeader();
    void reject(const char* reason);
    // 8 bytes that are no frame may be the GSM communicator's scenario request.
    bool answerGsmScenario(std::vector<Outgoing>& out);
    void complete(std::vector<Outgoing>& out, int hostBaud);
    // What the panel sends for a frame: a reply, a hang-up, or nothing.
    std::optional<Outgoing> answer(const wire::Request& request, const std::optional<Fault>& fault,
                                   std::size_t requestBytes);
    void traceRequest(const wire::Request& request, const std::optional<Fault>& fault, int hostBaud);
    void traceReply(const wire::Request& request, const Bytes& full, const Bytes& sent,
                    const std::optional<Fault>& fault, int baud);

    Panel& panel_;
    Trace& trace_;
    PositionScramble mode_;
    FaultPlan faults_;
    Bytes buffer_;                         // raw bytes of the frame being received
    std::optional<wire::Request> request_; // its decoded header, once 8 bytes are in
    bool skipping_ = false;
    std::optional<Outgoing> late_; // a held-back reply
    std::optional<std::vector<GsmScenario>> gsmScenarios_;
    SessionCounters counters_;
    std::vector<wire::Request> frames_;
};

} // namespace sim
