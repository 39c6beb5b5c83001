// Runs the maker's modem update and the power supply update against the
// line-paced simulators, with the real clock, and prints the time taken
// against the least it can take: the pauses the procedure must make (every
// pause it sleeps is mandated: the fixed waits and the link's 3 ms before
// each read frame) plus the wire time of every request and answer the
// procedure waits for, at 11 bits per byte. The goal is a ratio of at most 1.03.

#include "devices/modem_update.h"
#include "devices/power_supply_update.h"
#include "images/brand_table.h"
#include "sim/installation.h"
#include "sim/modem/modem_line.h"
#include "support/procedure_bench.h"
#include "text/message_catalogue.h"

#include <cstdio>
#include <string>

namespace {

using namespace bench;

// Every pause the procedure sleeps is mandated, so the limit is what it slept plus the wire time.
void print(const char* name, const ScriptedSink& sink, double seconds, const CountingClock& clock,
           double wire, const std::string& detail) {
    const double limit = clock.sleptSeconds() + wire;
    printMeasured(name, sink.completed(), seconds, limit);
    std::printf("%-34s pauses %.3f s, wire %.3f s (%s); beyond them %.3f s\n", "", clock.sleptSeconds(), wire,
                detail.c_str(), seconds - limit);
    printBoxesIfFailed(sink.completed(), sink);
}

void telquoModem() {
    constexpr int baud = 19200;
    sim::modem::ModemConfig config = sim::modem::modemConfigFromJson(R"({"kind": "telquo", "pace": true})");
    sim::modem::ModemLine modem(config);
    modem.start();
    SimulatedLine line(modem.ptyPath());
    ScriptedSink sink;
    const double seconds = line.secondsTaken([&] { runModemUpdate(sink, line.context); });
    modem.stop();

    // Frames: the presence read (8 + 11 + 1), the identity read (8 + 14 + 1), four update-mode
    // writes (8 + 2 + 1); the 24 kernel packets and the start packet (66 + 1); the 192 flash
    // packets (132 + 1). The end packet is not waited for.
    const sim::modem::ModemRecord r = modem.modem().record();
    const long frameBytes = 20 + 23 + 4 * 11;
    const long packetBytes = static_cast<long>(r.kernelAddresses.size() + 1) * 67 +
                             static_cast<long>(r.flashAddresses.size()) * 133;
    print("Telquo modem", sink, seconds, line.clock, wireSeconds(frameBytes + packetBytes, baud),
          std::to_string(r.kernelAddresses.size()) + " kernel, " + std::to_string(r.flashAddresses.size()) +
              " flash packets at " + std::to_string(baud) + " baud");
}

void powerSupply() {
    constexpr int baud = 57600;
    sim::Installation installation(sim::Scenario::fromJson(
        R"({"model": "704", "release": "5.1", "brand": 1, "devices": [{"kind": "powerSupply"}]})"));
    startPaced(installation, baud);
    SimulatedLine line(installation.ptyPath());
    ScriptedSink sink;
    const double seconds = line.secondsTaken([&] { runPowerSupplyUpdate(sink, line.context); });
    installation.stop();

    const LineUse use = lineUse(installation);
    print("power supply", sink, seconds, line.clock, wireSeconds(use.bytes, baud),
          std::to_string(use.frames) + " frames at " + std::to_string(baud) + " baud");
}

} // namespace

int main() {
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);
    std::printf("Loader updates against the line-paced simulators\n");
    telquoModem();
    powerSupply();
    return 0;
}
