#pragma once

#include "app/clock.h"
#include "app/procedure_context.h"
#include "sim/installation.h"
#include "support/scripted_sink.h"
#include "voice_expected.h"

#include <memory>
#include <string>
#include <vector>

// Runs the voice board update against the simulated panel over its
// pseudo-terminal and keeps the board's memory before and after.
namespace voice_test {

using Bytes = std::vector<std::uint8_t>;

struct BoardMessage {
    int number;
    std::uint16_t type;
    std::uint32_t start;
    std::uint32_t length;
};

// The voice board of a scenario: its marker, its recordings and what else
// its "voiceBoard" object says (raw entries, faults), as JSON members.
struct Board {
    std::string release;
    std::vector<BoardMessage> messages;
    std::string more = {}; // further members, e.g. R"("faults": [...])"
};

std::string scenarioJson(const Board& board, const std::string& status = R"({"voiceBoard": true})");
// The board's recordings as the expectations take them.
voice_expected::Directory directoryOf(const Board& board);
// Messages laid one after the other from `start`, each `length` bytes long with a gap of 16.
std::vector<BoardMessage> laidOut(const std::vector<int>& numbers, std::uint32_t start, std::uint32_t length,
                                  std::uint16_t type = 2);

// Sets the stop request as the procedure logs a given line, as the voice
// button's question does when answered Yes.
class StoppingSink : public ScriptedSink {
  public:
    void stopWhenLogged(std::string line, ProcedureContext& context) {
        line_ = std::move(line);
        context_ = &context;
    }
    void log(const std::string& text) override {
        ScriptedSink::log(text);
        if (context_ && text == line_)
            context_->stopRequested = true;
    }

  private:
    std::string line_;
    ProcedureContext* context_ = nullptr;
};

class VoiceRun {
  public:
    // Runs the update with the boxes answered in order; `stopAfter` is a log
    // line at which the user asks to stop (none when empty).
    VoiceRun(const std::string& scenarioJson, const std::vector<Answer>& answers,
             const std::string& stopAfter = "");

    const StoppingSink& sink() const { return sink_; }
    std::vector<std::string> boxTexts() const;
    // The log's ATTENTION lines, in order.
    std::vector<std::string> notices() const;
    const Bytes& before() const { return before_; }
    const Bytes& after() const { return after_; }
    // Writes carried out in bank 254, and commands at a panel register.
    std::vector<sim::MemoryWrite> boardWrites() const;
    int commandsAt(std::uint32_t address) const;
    sim::Installation& installation() { return *sim_; }

  private:
    ManualClock clock_;
    StoppingSink sink_;
    std::unique_ptr<sim::Installation> sim_;
    Bytes before_;
    Bytes after_;
};

// The first differing address of two memories, for a readable failure.
std::string firstDifference(const Bytes& expected, const Bytes& actual);

} // namespace voice_test
