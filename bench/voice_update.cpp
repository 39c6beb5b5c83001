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
#include "app/clock.h"
#include "images/brand_table.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "text/message_catalogue.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr double bitsPerByte = 11;
constexpr double pauseBeforeReadSeconds = 0.003;
constexpr int formattedMessages = 40;

// Answers the boxes from a script, asks to stop as a given line is logged.
class ScriptSink : public ProgressSink {
  public:
    ScriptSink(std::deque<Answer> answers, std::string stopAt, ProcedureContext& context)
        : answers_(std::move(answers)), stopAt_(std::move(stopAt)), context_(context) {}
    void clearLog() override {}
    void log(const std::string& text) override {
        lastLine_ = text;
        if (!stopAt_.empty() && text == stopAt_)
            context_.stopRequested = true;
    }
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
        if (answers_.empty())
            return Answer::No;
        const Answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void pumpEvents() override {}

    const std::string& lastLine() const { return lastLine_; }
    const std::string& boxes() const { return boxes_; }

  private:
    std::deque<Answer> answers_;
    std::string stopAt_;
    ProcedureContext& context_;
    bool attached_ = false;
    std::string lastLine_;
    std::string boxes_;
};

class RealClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    std::uint64_t nowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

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
    installation.setBaud(baud);
    installation.setPacing(c.paced);
    installation.start();

    PanelLink link;
    link.setPortMap(ComPortMap({{1, installation.ptyPath()}}, false));
    link.setHighSpeed(baud == PanelLink::highSpeedBaud);
    installPanelLink(&link);
    RealClock clock;
    installClock(&clock);
    ProcedureContext context;
    context.portNumber = 1;
    const std::string stopAt =
        c.format && !full ? MessageCatalogue::format(45, formattedMessages + 1) : std::string();
    ScriptSink sink(c.answers, stopAt, context);

    resetPeak();
    const long residentBefore = residentKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    runVoiceUpdate(sink, context);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakAdded = residentKb("VmHWM:") - residentBefore;
    const long residentAfter = residentKb("VmRSS:") - residentBefore;

    installClock(nullptr);
    installPanelLink(nullptr);
    installation.stop();

    const LineUse use = lineUse(installation);
    const double wire = use.bytes * bitsPerByte / baud;
    const double readPauses = use.readFrames * pauseBeforeReadSeconds;
    const double limit = wire + readPauses;
    // A stopped format ends on the line that asked to stop; the rest on the success line.
    const bool done = sink.lastLine() == (stopAt.empty() ? MessageCatalogue::text(24) : stopAt);
    if (!c.paced) {
        std::printf("%-22s %s peak memory added %.1f MB, still held after the run %.1f MB\n", c.name,
                    done ? "ok    " : "FAILED", peakAdded / 1024.0, residentAfter / 1024.0);
        return;
    }
    std::printf("%-22s %6d baud %s measured %8.3f s  limit %8.3f s  ratio %.3f\n", c.name, baud,
                done ? "ok    " : "FAILED", seconds, limit, seconds / limit);
    std::printf("%-22s %d frames (%d reads, %ld bytes): wire %.3f s + read pauses %.3f s; beyond them %.2f "
                "ms a frame\n",
                "", use.frames, use.readFrames, use.bytes, wire, readPauses,
                1000 * (seconds - limit) / use.frames);
    std::printf("%-22s peak memory added %.1f MB, still held after the run %.1f MB\n", "", peakAdded / 1024.0,
                residentAfter / 1024.0);
    if (!done)
        std::printf("%-22s boxes: %s\n", "", sink.boxes().c_str());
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
