/*
 * Runs a device procedure against the simulator and measures it. SimulatedLine installs the link
 * and clock the procedure works through, ScriptedSink answers its boxes and timestamps its log
 * lines, and lineUse turns the simulator's trace into byte and frame counts. wireSeconds converts
 * those bytes into the line time that callers use as the limit for printMeasured.
 */
#include "support/procedure_bench.h"

#include "link/com_port_map.h"
#include "sim/installation.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <cstdio>
#include <thread>

namespace bench {

double wireSeconds(long bytes, int baud) {
    // The cast keeps the division fractional: 1000 bytes at 57600 baud give 11000 / 57600, about
    // 0.191 s.
    return static_cast<double>(bytes) * bitsPerByte / baud;
}

void ScriptedSink::stopWhenLogged(std::string line, ProcedureContext& context) {
    stopAt_ = std::move(line);
    stopContext_ = &context;
}

void ScriptedSink::log(const std::string& text) {
    lastLine_ = text;
    lines_.push_back({text, std::chrono::steady_clock::now()});
    // Only an exact match sets the flag, and the line is recorded first, so lastLine() already
    // equals it when the procedure sees the request.
    if (stopContext_ && text == stopAt_)
        stopContext_->stopRequested = true;
}

Answer ScriptedSink::ask(const std::string& text, const std::string&, AskButtons) {
    boxes_ += text + " | ";
    if (answers_.empty())
        return afterScript_;
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ScriptedSink::completed() const {
    return lastLine_ == MessageCatalogue::text(Msg::updateCompletedLine);
}

double ScriptedSink::secondsBetween(const std::string& from, const std::string& to) const {
    // A default time point means "not found yet". The two searches are independent, so the result
    // is negative if `to` comes first, and meaningless if just one line is missing.
    std::chrono::steady_clock::time_point a{}, b{};
    for (const auto& [text, at] : lines_) {
        if (a == std::chrono::steady_clock::time_point{} && text.rfind(from, 0) == 0)
            a = at;
        if (b == std::chrono::steady_clock::time_point{} && text.rfind(to, 0) == 0)
            b = at;
    }
    return std::chrono::duration<double>(b - a).count();
}

void CountingClock::sleep(unsigned milliseconds) {
    // Adds the time asked for, not the slightly longer time the thread may really sleep.
    slept_ += milliseconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint64_t CountingClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SimulatedLine::SimulatedLine(const std::string& ptyPath, bool highSpeed) {
    link_.setPortMap(ComPortMap({{1, ptyPath}}, false));
    link_.setHighSpeed(highSpeed);
    installPanelLink(&link_);
    installClock(&clock);
    context.portNumber = 1;
}

SimulatedLine::~SimulatedLine() {
    // Runs before the members are destroyed, so neither installed pointer outlives its object.
    installClock(nullptr);
    installPanelLink(nullptr);
}

double SimulatedLine::secondsTaken(const std::function<void()>& procedure) {
    const auto start = std::chrono::steady_clock::now();
    procedure();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void startPaced(sim::Installation& installation, int baud, bool pace) {
    installation.setBaud(baud);
    installation.setPacing(pace);
    installation.start();
}

LineUse lineUse(const sim::Installation& installation) {
    LineUse use;
    for (const sim::TraceEntry& entry : installation.trace()) {
        if (entry.frame == 0)
            continue;
        if (entry.direction == sim::TraceEntry::Direction::In) {
            ++use.frames;
            const bool write = entry.command == 0x01 || entry.command == 0x11;
            // A request counts 8 bytes, plus its data if it is a write: 16 data bytes make 24,
            // while a read stays at 8.
            use.bytes += 8 + static_cast<long>(write ? entry.data.size() : 0);
            use.readFrames += write ? 0 : 1;
        } else {
            use.bytes += entry.length;
        }
    }
    return use;
}

void printMeasured(const std::string& label, bool done, double seconds, double limit) {
    std::printf("%-34s %s measured %8.3f s  limit %8.3f s  ratio %.3f\n", label.c_str(),
                done ? "ok    " : "FAILED", seconds, limit, seconds / limit);
}

void printBoxesIfFailed(bool done, const ScriptedSink& sink) {
    if (!done)
        std::printf("%-34s boxes: %s\n", "", sink.boxes().c_str());
}

} // namespace bench
