// Runs the panel firmware update of a 702 at release 5.1 against the
// simulated panel pacing its line, at 57600 and at 115200 baud, with the real
// clock, and prints the time taken against the least it can take: the pauses
// the procedure must make (the kernel's start, the reset wait, the pause
// before the texts), plus the wire time of every frame and every boot-loader
// packet with its reply at 11 bits per byte, and the link's 3 ms pause before
// each read frame. The goal is a ratio of at most 1.03.

#include "app/clock.h"
#include "images/brand_table.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "panel/panel_firmware_update.h"
#include "sim/installation.h"
#include "text/message_catalogue.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double bitsPerByte = 11;
constexpr double pauseBeforeReadSeconds = 0.003;
// 50 ms before the kernel's start packet, 10 s for the kernel to start, the
// 702's reset wait of 15 s and 500 ms before the texts.
constexpr unsigned mandatedPausesMs = 50 + 10000 + 15000 + 500;
constexpr long kernelPacketBytes = 66 + 1;
constexpr long flashPacketBytes = 132 + 1;
constexpr long endPacketBytes = 132;

class QuietSink : public ProgressSink {
  public:
    void clearLog() override {}
    void log(const std::string& text) override {
        lastLine_ = text;
        lines_.push_back({text, std::chrono::steady_clock::now()});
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
        return Answer::Ok;
    }
    void pumpEvents() override {}

    const std::string& lastLine() const { return lastLine_; }
    // Seconds from the first line starting with `from` to the first starting with `to`.
    double secondsBetween(const std::string& from, const std::string& to) const {
        std::chrono::steady_clock::time_point a{}, b{};
        for (const auto& [text, at] : lines_) {
            if (a == std::chrono::steady_clock::time_point{} && text.rfind(from, 0) == 0)
                a = at;
            if (b == std::chrono::steady_clock::time_point{} && text.rfind(to, 0) == 0)
                b = at;
        }
        return std::chrono::duration<double>(b - a).count();
    }
    const std::string& boxes() const { return boxes_; }

  private:
    bool attached_ = false;
    std::string lastLine_;
    std::string boxes_;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> lines_;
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

struct LineUse {
    int frames = 0;
    int readFrames = 0;
    long frameBytes = 0;
    long packetBytes = 0;
};

LineUse lineUse(const sim::Installation& installation) {
    LineUse use;
    for (const sim::TraceEntry& entry : installation.trace()) {
        if (entry.frame == 0)
            continue;
        if (entry.direction == sim::TraceEntry::Direction::In) {
            ++use.frames;
            const bool write = entry.command == 0x01 || entry.command == 0x11;
            use.frameBytes += 8 + static_cast<long>(write ? entry.data.size() : 0);
            use.readFrames += write ? 0 : 1;
        } else {
            use.frameBytes += entry.length;
        }
    }
    const auto record = installation.bootLoader().record();
    use.packetBytes = static_cast<long>(record.kernelPackets.size()) * kernelPacketBytes +
                      static_cast<long>(record.flashPackets.size() - record.endPackets) * flashPacketBytes +
                      record.endPackets * endPacketBytes;
    return use;
}

void run(int baud) {
    sim::Installation installation(
        sim::Scenario::fromJson(R"({"model": "702", "release": "5.1", "brand": 1})"));
    installation.setBaud(baud);
    installation.setPacing(true);
    installation.start();

    PanelLink link;
    link.setPortMap(ComPortMap({{1, installation.ptyPath()}}, false));
    link.setHighSpeed(baud == PanelLink::highSpeedBaud);
    installPanelLink(&link);
    CountingClock clock;
    installClock(&clock);
    QuietSink sink;
    ProcedureContext context;
    context.portNumber = 1;

    const auto start = std::chrono::steady_clock::now();
    PanelFirmwareUpdate(sink, context);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    installClock(nullptr);
    installPanelLink(nullptr);
    installation.stop();

    const LineUse use = lineUse(installation);
    const double wire = static_cast<double>(use.frameBytes + use.packetBytes) * bitsPerByte / baud;
    const double readPauses = use.readFrames * pauseBeforeReadSeconds;
    const double pauses = mandatedPausesMs / 1000.0;
    const double limit = pauses + wire + readPauses;
    const bool done = sink.lastLine() == MessageCatalogue::text(24);
    std::printf("%6d baud  %s  measured %7.3f s  limit %7.3f s  ratio %.3f\n", baud,
                done ? "ok    " : "FAILED", seconds, limit, seconds / limit);
    std::printf("            pauses %.3f s (slept %.3f s), %d frames (%d reads), wire %.3f s"
                " (packets %.3f s), read pauses %.3f s\n",
                pauses, clock.slept() / 1000.0, use.frames, use.readFrames, wire,
                static_cast<double>(use.packetBytes) * bitsPerByte / baud, readPauses);
    const double flashWire = static_cast<double>(1024 * flashPacketBytes) * bitsPerByte / baud;
    std::printf(
        "            phases: checks and kernel %.3f s, kernel start %.3f s, flash %.3f s (wire %.3f s),"
        " reset and texts %.3f s\n",
        sink.secondsBetween("Found", "Phase 3"), sink.secondsBetween("Phase 3", "Phase 4"),
        sink.secondsBetween("Phase 4", "Waiting"), flashWire, sink.secondsBetween("Waiting", "Update"));
    if (!done)
        std::printf("            boxes: %s\n", sink.boxes().c_str());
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
