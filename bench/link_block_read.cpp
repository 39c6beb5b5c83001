// Reads a 64 KB block of panel memory from the simulated panel pacing its
// line at the real baud rate, and prints the time taken against the wire-time
// limit: every request and reply byte at 11 bits per byte, plus the 3 ms pause
// before each read frame. The goal is a ratio of at most 1.05.
//
// The same frames exchanged by a bare loop over the serial port (no retries,
// gauge or checks) give the floor that the simulator's pacing and the machine
// allow, so that what the link itself adds can be told apart. The rows marked
// "traced" write the support trace meanwhile (flushed within the time).

#include "images/brand_table.h"
#include "link/frame_codec.h"
#include "link/panel_link.h"
#include "link/serial_port.h"
#include "link/support_trace.h"
#include "panel/panel_info.h"
#include "sim/installation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t blockSize = 64 * 1024;
constexpr std::uint32_t blockAddress = 0x010000;
constexpr double pauseBeforeReadSeconds = 0.003;

struct Setup {
    const char* name;
    int baud;
    bool highSpeed;
    bool identifyFirst; // release 5.1 identified: 100-byte frames for bank 255
    bool traced = false;
};

double wireLimitSeconds(std::uint32_t length, std::uint16_t frameSize, int baud) {
    const std::uint32_t frames = (length + frameSize - 1) / frameSize;
    const double bytes = frames * (8.0 + 1.0) + length; // header out, data and sum back
    return bytes * 11.0 / baud + frames * pauseBeforeReadSeconds;
}

// The block's frames exchanged with nothing but the port and the frame codec.
double bareExchangeSeconds(const std::string& devicePath, int baud, std::uint16_t frameSize) {
    SerialPort port;
    if (port.open(devicePath, baud) != SerialStatus::Ok)
        return 0;
    std::vector<std::uint8_t> reply(frameSize + 1u);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t offset = 0; offset < blockSize; offset += frameSize) {
        const auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(frameSize, blockSize - offset));
        std::this_thread::sleep_for(std::chrono::duration<double>(pauseBeforeReadSeconds));
        FrameHeader header =
            buildFrameHeader(FrameDirection::Read, blockAddress + offset, count, panelMemoryBank, 0);
        scrambleRequest(header, currentBrand.linkKey, false);
        port.discardInput();
        port.write(header.data(), header.size(), 1000);
        port.read(reply.data(), count + 1u, 2000);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const Setup& setup) {
    sim::Scenario scenario;
    scenario.modelCode = "00702";
    scenario.release = "5.1";
    scenario.brand = 1;
    scenario.baud = setup.baud;
    scenario.pace = true;
    sim::Installation panel(scenario);
    panel.start();

    PanelLink link;
    link.setPortMap(ComPortMap({{1, panel.ptyPath()}}, false));
    link.setHighSpeed(setup.highSpeed);
    if (link.open(1) != 0) {
        std::printf("%-32s cannot open the simulated port: %s\n", setup.name, link.openFailureText().c_str());
        return;
    }
    if (setup.identifyFirst) {
        int model = 0;
        int release = 0;
        PanelInfo(link).identify(model, release);
    }
    const std::uint16_t frameSize = link.frameSizeFor(panelMemoryBank);

    std::vector<std::uint8_t> buffer(blockSize);
    const std::string tracePath = (std::filesystem::temp_directory_path() / "vesta_bench_trace.txt").string();
    if (setup.traced)
        supportTrace().open(tracePath);
    const auto start = std::chrono::steady_clock::now();
    const int result = link.readBlock(buffer.data(), blockAddress, blockSize, panelMemoryBank, 0);
    supportTrace().close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    link.close();
    std::filesystem::remove(tracePath);

    const double limit = wireLimitSeconds(blockSize, frameSize, setup.baud);
    const double floor = bareExchangeSeconds(panel.ptyPath(), setup.baud, frameSize);
    std::printf(
        "%-32s frames of %3u  %s  measured %7.3f s  limit %7.3f s  ratio %.3f  (bare port loop %.3f)\n",
        setup.name, frameSize, result == 0 ? "ok    " : "FAILED", seconds, limit, seconds / limit,
        floor / limit);
}

} // namespace

int main() {
    selectBrand(1);
    const Setup setups[] = {
        {"57600 baud", 57600, false, false},
        {"57600 baud, release 5.1 known", 57600, false, true},
        {"115200 baud (high-speed switch)", 115200, true, false},
        {"57600 baud, traced", 57600, false, false, true},
        {"115200 baud, traced", 115200, true, false, true},
    };
    std::printf("64 KB read of bank 255 from the line-paced simulator\n");
    for (const Setup& setup : setups)
        run(setup);
    return 0;
}
