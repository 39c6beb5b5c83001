// Formats the voice board and updates a board of release 4.00 against the
// simulated panel pacing its line at 57600 and at 115200 baud, with the
// real clock, and prints the time taken against the least it can take:
// every frame's request and reply bytes at 11 bits per byte, plus the link's
// 3 ms pause before each read frame (the voice procedures make no other
// pauses). The goal is a ratio of at most 1.03.
//
// The format is stopped after its first 40 messages unless --full is given
// (the whole board takes about 14 minutes at 57600 baud). The peak memory
// each run adds to the process (the update's working images, and the
// reference pages it reads) is printed too, first for an unpaced update
// from an old layout, the branch that uses all four images.

#include "devices/voice_update.h"
#include "images/brand_table.h"
#include "sim/installation.h"
#include "support/procedure_bench.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>

namespace {

using namespace bench;

constexpr int formattedMessages = 40;

// Resident memory in kB: "VmHWM" (the peak) or "VmRSS" (now).
long residentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Case {
    const char* name;
    std::deque<Answer> answers;
    bool format;
    const char* release = "4.00";
    bool paced = true; // unpaced: only the memory figure counts
};

void run(const Case& c, int baud, bool full) {
    sim::Installation installation(sim::Scenario::fromJson(
        std::string(R"({"model": "704", "release": "5.1", "brand": 1, "status": {"voiceBoard": true},
            "voiceBoard": {"release": ")") +
        c.release + R"(", "messages": [{"number": 484, "start": 5000, "length": 5000}]}})"));
    startPaced(installation, baud, c.paced);
    SimulatedLine line(installation.ptyPath(), baud == PanelLink::highSpeedBaud);
    ScriptedSink sink(c.answers, Answer::No);
    const std::string stopAt =
        c.format && !full ? MessageCatalogue::format(Msg::writingVoiceMessageLine, formattedMessages + 1)
                          : std::string();
    if (!stopAt.empty())
        sink.stopWhenLogged(stopAt, line.context);

    resetPeak();
    const long residentBefore = residentKb("VmRSS:");
    const double seconds = line.secondsTaken([&] { runVoiceUpdate(sink, line.context); });
    const long peakAdded = residentKb("VmHWM:") - residentBefore;
    const long residentAfter = residentKb("VmRSS:") - residentBefore;
    installation.stop();

    const LineUse use = lineUse(installation);
    const double limit = wireSeconds(use.bytes, baud) + use.readPauseSeconds();
    // A stopped format ends on the line that asked to stop; the rest on the success line.
    const bool done = stopAt.empty() ? sink.completed() : sink.lastLine() == stopAt;
    if (!c.paced) {
        std::printf("%-34s %s peak memory added %.1f MB, still held after the run %.1f MB\n", c.name,
                    done ? "ok    " : "FAILED", peakAdded / 1024.0, residentAfter / 1024.0);
        return;
    }
    printMeasured(std::string(c.name) + ", " + std::to_string(baud) + " baud", done, seconds, limit);
    std::printf("%-34s %d frames (%d reads, %ld bytes): wire %.3f s + read pauses %.3f s; beyond them %.2f "
                "ms a frame\n",
                "", use.frames, use.readFrames, use.bytes, wireSeconds(use.bytes, baud),
                use.readPauseSeconds(), 1000 * (seconds - limit) / use.frames);
    std::printf("%-34s peak memory added %.1f MB, still held after the run %.1f MB\n", "", peakAdded / 1024.0,
                residentAfter / 1024.0);
    printBoxesIfFailed(done, sink);
}

} // namespace

int main(int argc, char** argv) {
    const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);
    const Case cases[] = {
        {"update of a 4.00 board", {Answer::Yes, Answer::Ok}, false},
        {full ? "format" : "format, 40 messages", {Answer::No, Answer::Yes, Answer::Ok}, true},
    };
    // First, while the allocator holds nothing back: the one branch that touches all four working images.
    run({"older layout, unpaced", {Answer::Yes, Answer::Yes, Answer::Ok}, false, "1.00", false},
        PanelLink::normalBaud, full);
    std::printf("Voice board against the line-paced simulator\n");
    for (int baud : {PanelLink::normalBaud, PanelLink::highSpeedBaud})
        for (const Case& c : cases)
            run(c, baud, full);
    return 0;
}
