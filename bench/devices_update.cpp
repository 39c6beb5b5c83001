// Runs a keypad update and an expander update against the simulated panel
// pacing its line at 57600 baud, with the real clock, and prints the time
// taken against the least it can take: the pauses the procedure must make,
// plus every frame's request and reply bytes at 11 bits per byte and the
// link's 3 ms pause before each read frame. The goal is a ratio of at most 1.05.
//
// The breakdown beside it tells where any excess goes: the pauses as slept,
// and the line time per frame beyond the wire time.

#include "app/clock.h"
#include "devices/peripheral_update.h"
#include "images/brand_table.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "text/message_catalogue.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr int baud = 57600;
constexpr double bitsPerByte = 11;
constexpr double pauseBeforeReadSeconds = 0.003;

// Answers every box with OK and keeps the last line logged.
class QuietSink : public ProgressSink {
  public:
    void clearLog() override {}
    void log(const std::string& text) override { lastLine_ = text; }
    void showGauge(int) override {}
    void setGauge(int) override {}
    void setRange(int) override {}
    void attachGauge() override { attached_ = true; }
    bool gaugeAttached() const override { return attached_; }
    void detachGauge() override { attached_ = false; }
    void beginProcedure() override {}
    void endProcedure() override {}
    Answer ask(const std::string& text, const std::string&, AskButtons) override {
        boxes_ += text + " | ";
        return Answer::Ok;
    }
    void pumpEvents() override {}

    const std::string& lastLine() const { return lastLine_; }
    const std::string& boxes() const { return boxes_; }

  private:
    bool attached_ = false;
    std::string lastLine_;
    std::string boxes_;
};

// The real clock, adding up what it sleeps.
class CountingClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override {
        slept_ += milliseconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    std::uint64_t nowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::uint64_t slept() const { return slept_; }

  private:
    std::uint64_t slept_ = 0;
};

struct Case {
    const char* name;
    const PeripheralSpec& kind;
    const char* devices; // scenario entries besides the 15 isolators
    const char* layout;
    unsigned mandatedPausesMs; // the procedure's fixed pauses for this installation
};

// What went over the line, from the simulator's trace.
struct LineUse {
    int frames = 0;
    int readFrames = 0;
    long bytes = 0;
};

LineUse lineUse(const sim::Installation& installation) {
    LineUse use;
    for (const sim::TraceEntry& entry : installation.trace()) {
        if (entry.frame == 0)
            continue;
        if (entry.direction == sim::TraceEntry::Direction::In) {
            ++use.frames;
            const bool write = entry.command == 0x01 || entry.command == 0x11;
            use.bytes += 8 + static_cast<long>(write ? entry.data.size() : 0);
            use.readFrames += write ? 0 : 1;
        } else {
            use.bytes += entry.length;
        }
    }
    return use;
}

std::string scenarioJson(const Case& c) {
    std::string devices = c.devices;
    for (int page = 0; page < 15; ++page)
        devices += R"(, {"kind": "isolator", "page": )" + std::to_string(page) + "}";
    return std::string(R"({"model": "704", "release": "5.1", "brand": 1, "layout": )") + c.layout +
           R"(, "devices": [)" + devices + "]}";
}

void run(const Case& c) {
    sim::Installation installation(sim::Scenario::fromJson(scenarioJson(c)));
    installation.setBaud(baud);
    installation.setPacing(true);
    installation.start();

    PanelLink link;
    link.setPortMap(ComPortMap({{1, installation.ptyPath()}}, false));
    installPanelLink(&link);
    CountingClock clock;
    installClock(&clock);
    QuietSink sink;
    ProcedureContext context;
    context.portNumber = 1;

    const auto start = std::chrono::steady_clock::now();
    runPeripheralUpdate(sink, context, c.kind);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    installClock(nullptr);
    installPanelLink(nullptr);
    installation.stop();

    const LineUse use = lineUse(installation);
    const double wire = use.bytes * bitsPerByte / baud;
    const double readPauses = use.readFrames * pauseBeforeReadSeconds;
    const double pauses = c.mandatedPausesMs / 1000.0;
    const double limit = pauses + wire + readPauses;
    const double sleptPauses = clock.slept() / 1000.0 - readPauses;
    const double beyond = seconds - sleptPauses - readPauses - wire;
    const bool done = sink.lastLine() == MessageCatalogue::text(24);
    std::printf("%-16s %s  measured %7.3f s  limit %7.3f s  ratio %.3f\n", c.name, done ? "ok    " : "FAILED",
                seconds, limit, seconds / limit);
    std::printf("%-16s pauses %.3f s (slept %.3f s), %d frames (%d reads): wire %.3f s + read pauses %.3f s;"
                " beyond them %.3f s = %.2f ms a frame\n",
                "", pauses, sleptPauses, use.frames, use.readFrames, wire, readPauses, beyond,
                1000 * beyond / use.frames);
    if (!done)
        std::printf("%-16s boxes: %s\n", "", sink.boxes().c_str());
}

} // namespace

int main() {
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);
    // Keypad: 500 ms after STOP; per keypad 500 before the copy, 100 after the
    // commands, 50 before autoexecution, 5000 for the kernel, 100 before and
    // 1000 after RESET. Expander: 500 after STOP; 500 after the commands, 50,
    // 5000, 50 and 1000.
    const Case cases[] = {
        {"Brisko keypad", PeripheralKinds::keypads,
         R"({"kind": "keypad", "page": 0, "keypadKind": "brisko"})",
         R"({"keypadsConfigured": [0], "keypadsKindB": [], "keypadsLost": []})",
         500 + 500 + 100 + 50 + 5000 + 100 + 1000},
        {"expander", PeripheralKinds::expanders, R"({"kind": "expander", "page": 0})",
         R"({"expandersConfigured": [0], "expandersLost": []})", 500 + 500 + 50 + 5000 + 50 + 1000},
    };
    std::printf("Bus device updates against the line-paced simulator at %d baud\n", baud);
    for (const Case& c : cases)
        run(c);
    return 0;
}
