// Runs the panel firmware update of a 702 at release 5.1 against the
// simulated panel pacing its line, at 57600 and at 115200 baud, with the real
// clock, and prints the time taken against the least it can take: the pauses
// the procedure must make (the kernel's start, the reset wait, the pause
// before the texts), plus the wire time of every frame and every boot-loader
// packet with its reply at 11 bits per byte, and the link's 3 ms pause before
// each read frame. The goal is a ratio of at most 1.03.

#include "images/brand_table.h"
#include "panel/panel_firmware_update.h"
#include "sim/installation.h"
#include "support/procedure_bench.h"
#include "text/message_catalogue.h"

#include <cstdio>

namespace {

using namespace bench;

// 50 ms before the kernel's start packet, 10 s for the kernel to start, the
// 702's reset wait of 15 s and 500 ms before the texts.
constexpr unsigned mandatedPausesMs = 50 + 10000 + 15000 + 500;
constexpr long kernelPacketBytes = 66 + 1;
constexpr long flashPacketBytes = 132 + 1;
constexpr long endPacketBytes = 132;

// The boot loader's packets with their replies.
long packetBytes(const sim::Installation& installation) {
    const auto record = installation.bootLoader().record();
    return static_cast<long>(record.kernelPackets.size()) * kernelPacketBytes +
           static_cast<long>(record.flashPackets.size() - record.endPackets) * flashPacketBytes +
           record.endPackets * endPacketBytes;
}

void run(int baud) {
    sim::Installation installation(
        sim::Scenario::fromJson(R"({"model": "702", "release": "5.1", "brand": 1})"));
    startPaced(installation, baud);
    SimulatedLine line(installation.ptyPath(), baud == PanelLink::highSpeedBaud);
    ScriptedSink sink;
    const double seconds = line.secondsTaken([&] { PanelFirmwareUpdate(sink, line.context); });
    installation.stop();

    const LineUse use = lineUse(installation);
    const long packets = packetBytes(installation);
    const double wire = wireSeconds(use.bytes + packets, baud);
    const double pauses = mandatedPausesMs / 1000.0;
    const double limit = pauses + wire + use.readPauseSeconds();
    printMeasured(std::to_string(baud) + " baud", sink.completed(), seconds, limit);
    std::printf("%-34s pauses %.3f s (slept %.3f s), %d frames (%d reads), wire %.3f s"
                " (packets %.3f s), read pauses %.3f s\n",
                "", pauses, line.clock.sleptSeconds(), use.frames, use.readFrames, wire,
                wireSeconds(packets, baud), use.readPauseSeconds());
    std::printf("%-34s phases: checks and kernel %.3f s, kernel start %.3f s, flash %.3f s (wire %.3f s),"
                " reset and texts %.3f s\n",
                "", sink.secondsBetween("Found", "Phase 3"), sink.secondsBetween("Phase 3", "Phase 4"),
                sink.secondsBetween("Phase 4", "Waiting"), wireSeconds(1024 * flashPacketBytes, baud),
                sink.secondsBetween("Waiting", "Update"));
    printBoxesIfFailed(sink.completed(), sink);
}

} // namespace

int main() {
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);
    std::printf("Panel firmware update of a 702 against the line-paced simulator\n");
    for (int baud : {PanelLink::normalBaud, PanelLink::highSpeedBaud})
        run(baud);
    return 0;
}
