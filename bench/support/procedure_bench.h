#pragma once

// What the procedure benchmarks share: a sink that answers boxes from a
// script, the real clock adding up what it sleeps, the program's link on the
// simulator's line as COM1, the line time no procedure can go below, and the
// line that prints a measurement against its limit.

#include "app/clock.h"
#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "link/panel_link.h"

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sim {
class Installation;
}

namespace bench {

// A byte on the line: start bit, eight data bits, parity and stop bit.
inline constexpr double bitsPerByte = 11;
// The link's pause before each read frame.
inline constexpr double pauseBeforeReadSeconds = 0.003;

double wireSeconds(long bytes, int baud);

// Answers the boxes from a script, and every box after it with `afterScript`;
// keeps the lines logged with their times.
class ScriptedSink : public ProgressSink {
  public:
    explicit ScriptedSink(std::deque<Answer> answers = {}, Answer afterScript = Answer::Ok)
        : answers_(std::move(answers)), afterScript_(afterScript) {}

    // Asks the procedure to stop as `line` is logged.
    void stopWhenLogged(std::string line, ProcedureContext& context);

    void clearLog() override {}
    void log(const std::string& text) override;
    void showGauge(int) override {}
    void setGauge(int) override {}
    void setRange(int) override {}
    void attachGauge() override { attached_ = true; }
    bool gaugeAttached() const override { return attached_; }
    void detachGauge() override { attached_ = false; }
    void beginProcedure() override {}
    void endProcedure() override {}
    Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) override;
    void pumpEvents() override {}

    const std::string& lastLine() const { return lastLine_; }
    // The last line logged is the update's success line.
    bool completed() const;
    // The texts of the boxes asked, separated by " | ".
    const std::string& boxes() const { return boxes_; }
    // Seconds from the first line starting with `from` to the first starting with `to`.
    double secondsBetween(const std::string& from, const std::string& to) const;

  private:
    std::deque<Answer> answers_;
    Answer afterScript_;
    std::string stopAt_;
    ProcedureContext* stopContext_ = nullptr;
    bool attached_ = false;
    std::string lastLine_;
    std::string boxes_;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> lines_;
};

// The real clock, adding up what it sleeps.
class CountingClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override;
    std::uint64_t nowMs() override;
    double sleptSeconds() const { return slept_ / 1000.0; }

  private:
    std::uint64_t slept_ = 0;
};

// The program's link on a simulated line as COM1 and the counting clock,
// installed for as long as it lives; the context names COM1.
class SimulatedLine {
  public:
    explicit SimulatedLine(const std::string& ptyPath, bool highSpeed = false);
    ~SimulatedLine();
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    // Runs the procedure; the seconds it took.
    double secondsTaken(const std::function<void()>& procedure);

    CountingClock clock;
    ProcedureContext context;

  private:
    PanelLink link_;
};

// Starts the installation serving at `baud`, pacing its line like a real one.
void startPaced(sim::Installation& installation, int baud, bool pace = true);

// What went over the simulated panel's line, from its trace: frames, the read
// frames among them, and the bytes of both directions.
struct LineUse {
    int frames = 0;
    int readFrames = 0;
    long bytes = 0;

    double readPauseSeconds() const { return readFrames * pauseBeforeReadSeconds; }
};
LineUse lineUse(const sim::Installation& installation);

// "<label> ok|FAILED measured … limit … ratio …".
void printMeasured(const std::string& label, bool done, double seconds, double limit);
// The boxes asked, after a run that did not end as it should.
void printBoxesIfFailed(bool done, const ScriptedSink& sink);

} // namespace bench
