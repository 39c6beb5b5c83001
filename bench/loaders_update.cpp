// Runs the maker's modem update and the power supply update against the
// line-paced simulators, with the real clock, and prints the time taken
// against the least it can take: the pauses the procedure must make (every
// pause it sleeps is mandated: the fixed waits and the link's 3 ms before
// each read frame) plus the wire time of every request and answer the
// procedure waits for, at 11 bits per byte. The goal is a ratio of at most 1.03.

#include "app/clock.h"
#include "devices/modem_update.h"
#include "devices/power_supply_update.h"
#include "images/brand_table.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "sim/modem/modem_line.h"
#include "text/message_catalogue.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr double bitsPerByte = 11;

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

    bool done() const { return lastLine_ == MessageCatalogue::text(24); }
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

struct Measure {
    double seconds = 0;
    double pauses = 0;
    double wire = 0;
};

void print(const char* name, bool done, const Measure& m, const std::string& detail,
           const std::string& boxes) {
    const double limit = m.pauses + m.wire;
    std::printf("%-14s %s  measured %7.3f s  limit %7.3f s  ratio %.3f\n", name, done ? "ok    " : "FAILED",
                m.seconds, limit, m.seconds / limit);
    std::printf("%-14s pauses %.3f s, wire %.3f s (%s); beyond them %.3f s\n", "", m.pauses, m.wire,
                detail.c_str(), m.seconds - limit);
    if (!done)
        std::printf("%-14s boxes: %s\n", "", boxes.c_str());
}

template <class Run> Measure timed(Run run, CountingClock& clock) {
    const auto start = std::chrono::steady_clock::now();
    run();
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.pauses = clock.slept() / 1000.0;
    return m;
}

void telquoModem() {
    constexpr int baud = 19200;
    sim::modem::ModemConfig config = sim::modem::modemConfigFromJson(R"({"kind": "telquo", "pace": true})");
    sim::modem::ModemLine modem(config);
    modem.start();
    PanelLink link;
    link.setPortMap(ComPortMap({{1, modem.ptyPath()}}, false));
    installPanelLink(&link);
    CountingClock clock;
    installClock(&clock);
    QuietSink sink;
    ProcedureContext context;
    context.portNumber = 1;

    Measure m = timed([&] { runModemUpdate(sink, context); }, clock);
    installClock(nullptr);
    installPanelLink(nullptr);
    modem.stop();

    // Frames: the presence read (8 + 11 + 1), the identity read (8 + 14 + 1), four update-mode
    // writes (8 + 2 + 1); the 24 kernel packets and the start packet (66 + 1); the 192 flash
    // packets (132 + 1). The end packet is not waited for.
    const sim::modem::ModemRecord r = modem.modem().record();
    const long frameBytes = 20 + 23 + 4 * 11;
    const long packetBytes = static_cast<long>(r.kernelAddresses.size() + 1) * 67 +
                             static_cast<long>(r.flashAddresses.size()) * 133;
    m.wire = (frameBytes + packetBytes) * bitsPerByte / baud;
    print("Telquo modem", sink.done(), m,
          std::to_string(r.kernelAddresses.size()) + " kernel, " + std::to_string(r.flashAddresses.size()) +
              " flash packets at " + std::to_string(baud) + " baud",
          sink.boxes());
}

void powerSupply() {
    constexpr int baud = 57600;
    sim::Installation installation(sim::Scenario::fromJson(
        R"({"model": "704", "release": "5.1", "brand": 1, "devices": [{"kind": "powerSupply"}]})"));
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

    Measure m = timed([&] { runPowerSupplyUpdate(sink, context); }, clock);
    installClock(nullptr);
    installPanelLink(nullptr);
    installation.stop();

    long bytes = 0;
    int frames = 0;
    for (const sim::TraceEntry& entry : installation.trace()) {
        if (entry.frame == 0)
            continue;
        if (entry.direction == sim::TraceEntry::Direction::In) {
            ++frames;
            const bool write = entry.command == 0x01 || entry.command == 0x11;
            bytes += 8 + static_cast<long>(write ? entry.data.size() : 0);
        } else {
            bytes += entry.length;
        }
    }
    m.wire = bytes * bitsPerByte / baud;
    print("power supply", sink.done(), m,
          std::to_string(frames) + " frames at " + std::to_string(baud) + " baud", sink.boxes());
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
