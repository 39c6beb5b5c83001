#pragma once

#include "sim/boot/panel_boot_loader.h"
#include "sim/bytes.h"
#include "sim/device_bus.h"
#include "sim/scenario.h"
#include "sim/sparse_memory.h"
#include "sim/voice/voice_board.h"
#include "sim/wire.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A write the panel carried out, for assertions.
struct MemoryWrite {
    int bank;
    std::uint8_t page;
    std::uint32_t address;
    Bytes data;
};

// Commands of the panel's control registers, counted.
struct PanelCommands {
    int busStops = 0;          // 0x4007
    int busStarts = 0;         // 0x4008
    int highSpeedSwitches = 0; // 0x400D
    bool busRunning = true;
};

// The control panel as the link sees it: its register space (bank 0), its
// memory (bank 255), the voice board's memory (bank 254) and the devices
// on its bus. It answers plain (unscrambled) requests; framing, scramble
// and faults are the transport's business.
class Panel {
  public:
    static constexpr std::uint16_t kReleaseRegister = 0x4000;
    static constexpr std::uint16_t kUpdateModeRegister = 0x4003;
    static constexpr std::uint16_t kModelRegister = 0x4005;
    static constexpr std::uint16_t kStopBusRegister = 0x4007;
    static constexpr std::uint16_t kStartBusRegister = 0x4008;
    static constexpr std::uint16_t kHighSpeedRegister = 0x400D;
    static constexpr int kHighSpeedBaud = 115200;

    explicit Panel(const Scenario& scenario);

    // The plain reply (data and sum, or the acknowledge), or nullopt for silence.
    std::optional<Bytes> handle(const wire::Request& request);

    std::uint8_t linkKey() const { return linkKey_; }
    std::uint8_t brandPage() const { return brandPage_; }
    int baud() const { return baud_; }
    void setBaud(int baud) { baud_ = baud; }

    // Replaces the devices behind the panel (the default is plain memory); the
    // new bus is loaded with the scenario's devices and their contents.
    void setDeviceBus(std::shared_ptr<DeviceBus> bus);
    DeviceBus& deviceBus() { return *bus_; }

    Bytes memory(int bank, std::uint8_t page, std::uint32_t address, std::size_t length);
    void setMemory(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data);

    // A fault the modelled voice board plans for this request, if any.
    std::optional<FaultKind> plannedFault(const wire::Request& request);

    const std::vector<MemoryWrite>& writes() const { return writes_; }

    // The boot loader that takes over after the update mode command (sim/boot/).
    boot::PanelBootLoader& bootLoader() { return bootLoader_; }
    const boot::PanelBootLoader& bootLoader() const { return bootLoader_; }
    // After the boot loader's reset: the flashed release 5.1 answers.
    void startNewFirmware();
    const PanelCommands& commands() const { return commands_; }

  private:
    std::optional<Bytes> read(const wire::Request& r);
    std::optional<Bytes> write(const wire::Request& r);
    std::optional<Bytes> extendedRead(const wire::Request& r);
    bool runCommand(std::uint32_t address);
    SparseMemory& panelMemory(int bank);

    std::uint8_t linkKey_;
    std::uint8_t brandPage_;
    int baud_;
    SparseMemory registers_{0x00};
    SparseMemory eeprom_{0xFF};
    SparseMemory voiceBoard_{0xFF};
    std::unique_ptr<voice::VoiceBoard> voiceModel_; // replaces voiceBoard_ when the scenario describes one
    std::shared_ptr<DeviceBus> bus_;
    std::vector<MemoryBlock> deviceContents_; // the scenario's, for a replaced bus
    std::vector<MemoryWrite> writes_;
    PanelCommands commands_;
    boot::PanelBootLoader bootLoader_;
    std::array<std::uint8_t, 2> statusWord_;
};

} // namespace sim
