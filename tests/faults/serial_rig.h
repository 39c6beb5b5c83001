#pragma once

#include "app/clock.h"
#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "link/panel_link.h"
#include "sim/fault.h"
#include "sim/wire.h"
#include "support/scripted_sink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sim {
class Installation;
}

// What the serial cells of the fault matrix share: the faults, the test
// clock, one program state kept across every run of a cell, and the checks
// that hold after any run whatever the line did.
namespace serial_faults {

enum class Fault {
    NoReply,   // one transfer never answered, on every attempt
    WrongSum,  // one transfer answered with a checksum off by one, on every attempt
    LateReply, // one answer comes after its time-out, ahead of the next one
    HangUp,    // the line drops and nothing answers any more
    Refusal,   // the device or its loader refuses, as its own code says
};
std::string faultName(Fault fault);

// The link's attempts per frame: a transfer that fails this often fails its step.
inline constexpr int linkAttempts = PanelLink::defaultRetries;
// A count of frames that outlasts any procedure.
inline constexpr int forGood = 1000000;

// The frame faults that play `fault` on frame number `frame` (numbered from
// 1 as the simulated panel understood them). Refusals are not frame faults.
std::vector<sim::Fault> frameFaults(Fault fault, int frame);

// The matrix's clock: fixed pauses take no wall time, and time spent
// waiting for the line passes `shortening` times faster than real time,
// as the program's own reading of the clock needs it to grow while a
// device is polled. A reply time-out counts at its full length but ends
// as soon as no answer can come any more: the simulator's thread has been
// waiting for input, with nothing for the program to read, for a while. A
// time-out whose end cannot be told so is cut to its shortened length.
// The simulator is idle when its thread sleeps in its wait for input and
// every byte either side wrote has been read by the other.
class LineClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override { nowUs_ += std::uint64_t{milliseconds} * 1000; }
    std::uint64_t nowMs() override { return nowUs_ / 1000; }
    WaitOutcome waitFor(int descriptor, Readiness readiness, unsigned timeoutMs) override;

    // Watches the simulator's thread (its task id; 0 stops watching) and
    // the calling thread, the one that runs the procedure.
    void watchSimulator(int thread);

  private:
    bool simulatorIdle();

    static constexpr unsigned shortening = 20;
    static constexpr unsigned floorMs = 200;
    std::atomic<std::uint64_t> nowUs_ = 0;
    int simulatorThread_ = 0;
    int programThread_ = 0;
    // The threads' input and output accounts when the watch began.
    std::uint64_t programWrote_ = 0;
    std::uint64_t programRead_ = 0;
    std::uint64_t simulatorRead_ = 0;
    std::uint64_t simulatorWrote_ = 0;
    std::uint64_t procBytes_ = 0; // read from /proc by the program's thread since then
};

// The threads of the process, by task id.
std::vector<int> threadIds();
// The one thread in `now` that is not in `before`, or 0.
int newThread(const std::vector<int>& before, const std::vector<int>& now);

// What one run left for the user and for the process.
struct RunResult {
    std::vector<std::string> boxes;
    std::string log;
    std::uint64_t elapsedMs = 0; // on the test clock
    int faultsApplied = 0;       // frames or packets the simulator answered wrongly
    bool cablePulled = false;
};

// Pulls the cable from a thread of its own once `reached` holds: the
// simulator's end of the line closes while the program is in the middle
// of its transfers. Ends (and joins its thread) when destroyed.
class CablePull {
  public:
    CablePull(std::function<bool()> reached, std::function<void()> pull);
    ~CablePull();
    CablePull(const CablePull&) = delete;
    CablePull& operator=(const CablePull&) = delete;
    // Ends the watch; true when the cable was pulled (and the line is closed).
    bool finish();

  private:
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> pulled_{false};
    std::thread thread_;
};

// The panel link, the clock and the catalogue of the program, installed for
// the rig's lifetime and kept across runs, as the window keeps them: a
// fault in one run must not spoil the next. Each run gets a fresh simulated
// installation on the same path, the way a device that was power-cycled
// comes back on the same cable.
class SerialRig {
  public:
    SerialRig();
    ~SerialRig();
    SerialRig(const SerialRig&) = delete;
    SerialRig& operator=(const SerialRig&) = delete;

    const std::string& linkPath() const { return linkPath_; }
    LineClock& clock() { return clock_; }

    // Runs `procedure` against the installation that `scenarioJson` describes,
    // with `faults` in place and the questions answered by `answers` first,
    // then No to any other. Hands back the frames the panel understood.
    // When `pullWhen` is given, the line is closed for good as soon as it holds.
    using Procedure = std::function<void(ProgressSink&, ProcedureContext&)>;
    using PullWhen = std::function<bool(sim::Installation&)>;
    RunResult run(const std::string& scenarioJson, const std::vector<sim::Fault>& faults,
                  const Procedure& procedure, const std::vector<Answer>& answers,
                  std::vector<sim::wire::Request>* frames = nullptr, const PullWhen& pullWhen = {});

    // Runs a procedure against an installation started by the caller
    // (another kind of simulator on linkPath()).
    RunResult runAgainst(const Procedure& procedure, const std::vector<Answer>& answers);

  private:
    std::string directory_;
    std::string linkPath_;
    LineClock clock_;
    PanelLink link_;
};

// The process as a run must leave it: no thread, descriptor or child process more.
struct ProcessCensus {
    int threads;
    int descriptors;
    int children;
    static ProcessCensus now();
};

// Compares a census after a run with the one before it.
void expectSameCensus(const ProcessCensus& before, const ProcessCensus& after);

// Ends the program with a named cell when a run outlasts its real-time
// allowance, so that a procedure that hangs shows as a failed cell at once
// instead of as a test program that never ends. Started before the first
// census, so its own thread is counted in every one.
class HangWatch {
  public:
    explicit HangWatch(std::string cell);
    ~HangWatch();
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;
    static void startWatching();
};

// One line for the matrix: the boxes shown, in order, or the log's last line.
std::string outcomeText(const RunResult& result);

// Catalogue text n in English, with a number where it has a placeholder.
std::string text(int n);
std::string text(int n, int number);

} // namespace serial_faults
