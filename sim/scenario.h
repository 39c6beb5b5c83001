#pragma once

#include "sim/boot/boot_loader_config.h"
#include "sim/bus/device_config.h"
#include "sim/bytes.h"
#include "sim/fault.h"
#include "sim/gsm_scenario.h"
#include "sim/scenario_error.h"
#include "sim/voice/voice_board_config.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// How the panel treats the position scramble that only the host's debug page uses.
enum class PositionScramble {
    Auto, // accept requests with or without it; answer the way the request came
    Off,  // requests that use it are not understood
    On,   // only requests that use it are understood
};

// The panel's status word bits as the host tests them.
struct PanelStatus {
    bool programming = false; // byte 1 bit 6 set
    bool armed = false;       // byte 1 bit 3 clear
    bool voiceBoard = false;  // byte 1 bit 7 clear
    bool largeMemory = false; // byte 0 bit 3 set

    std::array<std::uint8_t, 2> word() const;
};

// Bytes to place in a memory before the run: bank 0, 254, 255 or a device bank.
struct MemoryBlock {
    int bank;
    std::uint8_t page; // device banks only
    std::uint32_t address;
    Bytes bytes;
};

struct DeviceAddress {
    int bank;
    std::uint8_t page;
};

// Everything that describes one installation: the panel, its memories, the
// devices on its bus and the faults to inject. See sim/README.md for the file format.
struct Scenario {
    std::string modelCode = "00704"; // 5 characters at 0x4005
    std::string release = "5.1";     // 3 characters at 0x4000
    int brand = 1;                   // brand row 0, 1 or 2: picks the link key
    int baud = 57600;
    bool pace = false; // send replies at the line rate
    PositionScramble positionScramble = PositionScramble::Auto;
    PanelStatus status;
    std::optional<std::array<std::uint8_t, 2>> statusWord; // overrides `status`
    std::vector<MemoryBlock> memory;
    std::vector<DeviceAddress> devices; // plain-memory devices that answer, with or without memory contents
    std::vector<bus::DeviceConfig> busDevices; // modelled devices: a "kind" in their entry
    std::vector<Fault> faults;
    boot::BootLoaderConfig bootLoader; // "bootLoader" and "hardware": the panel's flash update
    // The GSM communicator's scenario answers on the serial line; none: nothing answers.
    std::optional<std::vector<GsmScenario>> gsmScenarios;
    std::optional<voice::VoiceBoardConfig> voiceBoard; // modelled voice board; plain bank 254 memory without

    static Scenario fromJson(std::string_view text);
    static Scenario fromFile(const std::filesystem::path& path);

    std::uint8_t linkKey() const;
    // The brand's first device class (bus banks count from it).
    std::uint8_t brandPage() const;
    std::array<std::uint8_t, 2> effectiveStatusWord() const {
        return statusWord ? *statusWord : status.word();
    }
};

} // namespace sim
