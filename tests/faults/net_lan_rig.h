#pragma once

#include "app/procedure_context.h"
#include "link/panel_link.h"
#include "matrix_report.h"
#include "net_fault_clock.h"
#include "net_fault_kinds.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "support/scripted_sink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace net_faults {

// The program's panel link in LAN mode behind a simulated newer network board
// (user "admin", password "zimt") in front of a panel (by default a 704 at
// release 5.1; or the scenario's, with its bus devices), on the matrix's clock. The program's LAN link is the
// process's own (lanLink()), so its unlock carries over from one rig to the next as it does between two
// procedures of the program; forgetProgramUnlock() clears it.
class LanRig {
  public:
    static constexpr const char* userName = "admin";
    static constexpr const char* password = "zimt";

    explicit LanRig(bool boardUnlocked, const std::string& scenarioJson = "");
    ~LanRig();
    LanRig(const LanRig&) = delete;
    LanRig& operator=(const LanRig&) = delete;

    // Opens and closes the link once, so that the program knows the board unlocked
    // (the board must be unlocked already): the procedure's frames then count from here.
    void letProgramKnowTheUnlock();
    // Makes plain frame `frame` fail as `fault` says on every attempt a LAN
    // block gives it; a refusal is the board locking itself again there.
    void failFrame(NetFault fault, int frame);

    sim::net::NetworkBoard& board() { return *board_; }
    ScriptedSink& sink() { return sink_; }
    ProcedureContext& context() { return context_; }
    FaultClock& clock() { return clock_; }
    // Plain frames the board has understood so far.
    int frames() { return board_->counters().frames; }
    // The frame of the procedure about to run (`procedureFrames` of them when
    // nothing fails) that a fault at `moment` strikes: its first, its middle
    // one, or at the end the frame `backFromLast` before its last.
    int procedureFrameAt(fault_matrix::Moment moment, int procedureFrames, int backFromLast);

  private:
    FaultClock clock_;
    ScriptedSink sink_;
    ProcedureContext context_;
    sim::Scenario scenario_;
    std::unique_ptr<sim::Panel> panel_;
    PanelLink link_;
    std::unique_ptr<sim::net::NetworkBoard> board_;
};

// Lets the program's LAN link forget its unlock and board, and serial mode come back.
void forgetProgramUnlock();

// The simulated board's fault for a fault of the matrix: no reply, bad
// checksum, late reply; the connection dropped for the others.
sim::FaultKind simFaultKind(NetFault fault);

// What every cell checks once the faulty run is over: the procedure ended
// what it began, the connection is closed, its time on the clock stayed in
// its bound.
void expectEndedWithin(LanRig& rig, std::uint64_t ms, std::uint64_t boundMs);

// What a procedure showed: the boxes' texts, in order.
std::vector<std::string> boxTexts(const ScriptedSink& sink);
// Expects the boxes shown to begin with these texts, in this order (the
// program may add a line on what to do next).
void expectBoxesBeginWith(const ScriptedSink& sink, const std::vector<std::string>& texts);
// The last line of the log (without its line end), or the last box when the log is empty.
std::string lastOutcome(const ScriptedSink& sink);

// The upper bound of one LAN block that fails on every attempt: each attempt's
// reply time-out, the reconnection pauses between attempts.
std::uint64_t failedLanBlockMs(unsigned attempts = 3);

} // namespace net_faults
