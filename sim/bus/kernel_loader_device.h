#pragma once

#include "sim/bus/bus_device.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim::bus {

// What a kernel-loading device received through its loader, for byte-by-byte comparison.
struct LoaderRecord {
    std::vector<std::uint8_t> loaderCommands; // acknowledged, in order
    Bytes kernel;                             // the kernel range as received (0xFF where nothing came)
    bool kernelComplete = false;
    std::optional<std::uint8_t> autoexecutionByte;
    Bytes application; // the application range as received, before the device's own descramble
    bool applicationComplete = false;
    int programmingRestarts = 0; // zero bytes at 0x000B
    int resets = 0;
    std::optional<std::uint8_t> resetByte;
};

// Readers, transceivers, keypads, expanders, the GSM communicator and the
// power card: a boot loader that takes a RAM kernel, which then programs
// the application range of the flash.
//
//   Application --loader command (bus stopped)--> AwaitingKernel
//   AwaitingKernel --kernel blocks, then byte at 0x0000--> KernelRunning (Hung if the kernel is incomplete)
//   KernelRunning --application range, byte at 0x000A--> Application (the new firmware)
class KernelLoaderDevice : public BusDevice {
  public:
    enum class State { Application, AwaitingKernel, KernelRunning, Hung };

    explicit KernelLoaderDevice(DeviceConfig config);

    State state() const { return state_; }
    const LoaderRecord& record() const { return record_; }
    AddressRange applicationRange() const { return application_; }
    std::uint8_t loaderCommand() const { return command_; }
    // The seven flash ID code bytes the firmware now carries (as the device stores them), read at
    // their image offsets (for the current GSM hardware, block address + 0x4000).
    Bytes flashIdCode() const;

  protected:
    std::optional<Bytes> answerRead(std::uint32_t address, std::size_t length) override;
    bool acceptWrite(std::uint32_t address, const Bytes& data) override;
    std::optional<Bytes> answerExtendedRead(std::uint32_t address, std::size_t length) override;

  private:
    bool inApplication(std::uint32_t address, const Bytes& data);
    bool awaitingKernel(std::uint32_t address, const Bytes& data);
    bool kernelRunning(std::uint32_t address, const Bytes& data);
    bool isLoaderCommand(std::uint32_t address, const Bytes& data) const;
    bool program(std::uint32_t address, const Bytes& data);
    void clearApplicationRecord();
    void restartProgramming();
    void enterLoader();

    KernelLoaderKind loader_;
    AddressRange application_;
    std::uint32_t flashOffset_ = 0; // flash address of application address 0
    std::uint8_t command_;
    State state_ = State::Application;
    LoaderRecord record_;
    std::vector<bool> kernelSeen_;
    std::vector<bool> applicationSeen_;
    bool passFailed_ = false;
    SparseMemory moduleMemory_{0x00}; // the GSM module behind the extended read
};

} // namespace sim::bus
