// Runs a keypad update and an expander update against the simulated panel
// pacing its line at 57600 baud, with the real clock, and prints the time
// taken against the least it can take: the pauses the procedure must make,
// plus every frame's request and reply bytes at 11 bits per byte and the
// link's 3 ms pause before each read frame. The goal is a ratio of at most 1.05.
//
// The breakdown beside it tells where any excess goes: the pauses as slept,
// and the line time per frame beyond the wire time.

#include "devices/peripheral_update.h"
#include "images/brand_table.h"
#include "sim/installation.h"
#include "support/procedure_bench.h"
#include "text/message_catalogue.h"

#include <cstdio>
#include <string>

namespace {

using namespace bench;

constexpr int baud = 57600;

struct Case {
    const char* name;
    const PeripheralSpec& kind;
    const char* devices; // scenario entries besides the 15 isolators
    const char* layout;
    unsigned mandatedPausesMs; // the procedure's fixed pauses for this installation
};

std::string scenarioJson(const Case& c) {
    std::string devices = c.devices;
    for (int page = 0; page < 15; ++page)
        devices += R"(, {"kind": "isolator", "page": )" + std::to_string(page) + "}";
    return std::string(R"({"model": "704", "release": "5.1", "brand": 1, "layout": )") + c.layout +
           R"(, "devices": [)" + devices + "]}";
}

void run(const Case& c) {
    sim::Installation installation(sim::Scenario::fromJson(scenarioJson(c)));
    startPaced(installation, baud);
    SimulatedLine line(installation.ptyPath());
    ScriptedSink sink;
    const double seconds = line.secondsTaken([&] { runPeripheralUpdate(sink, line.context, c.kind); });
    installation.stop();

    const LineUse use = lineUse(installation);
    const double wire = wireSeconds(use.bytes, baud);
    const double pauses = c.mandatedPausesMs / 1000.0;
    const double limit = pauses + wire + use.readPauseSeconds();
    const double sleptPauses = line.clock.sleptSeconds() - use.readPauseSeconds();
    const double beyond = seconds - sleptPauses - use.readPauseSeconds() - wire;
    printMeasured(c.name, sink.completed(), seconds, limit);
    std::printf("%-34s pauses %.3f s (slept %.3f s), %d frames (%d reads): wire %.3f s + read pauses %.3f s;"
                " beyond them %.3f s = %.2f ms a frame\n",
                "", pauses, sleptPauses, use.frames, use.readFrames, wire, use.readPauseSeconds(), beyond,
                1000 * beyond / use.frames);
    printBoxesIfFailed(sink.completed(), sink);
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
