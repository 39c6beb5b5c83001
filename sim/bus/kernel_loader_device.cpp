/*
 * Plays the device side of a firmware update as a state machine driven by writes. acceptWrite()
 * hands each write to the handler of the current state: the application takes the loader command,
 * the boot loader collects the kernel, and the kernel programs the application range. Kernel and
 * application bytes go into record_ as sent, and application bytes also into memory_ as the device
 * stores them. The two seen vectors hold one flag per byte, so blocks may come in any order or
 * repeat, and a range is complete once each byte has arrived.
 */
#include "sim/bus/kernel_loader_device.h"

#include "sim/bus/factory_contents.h"
#include "src/images/device_secrets.h"

#include <algorithm>

namespace sim::bus {
namespace {

constexpr std::uint8_t kOldBootCommand = 0x05;
constexpr AddressRange kKeypadScratch{0x0C00, 0x0CFF}; // the extra memory the keypad check writes

AddressRange applicationRangeOf(const DeviceConfig& c) {
    switch (c.kind) {
    case Kind::Keypad:
        return c.keypadKind == 0x10 ? AddressRange{0x4000, 0xFFFF} : AddressRange{0x4800, 0xFFFF};
    case Kind::Transceiver:
        return {0x4000, 0xFFFF};
    case Kind::Gsm:
        return isCurrentGsmHardware(c) ? AddressRange{0x0000, 0xFFFF} : AddressRange{0x4800, 0xFFFF};
    default:
        return {0xE000, 0xFFFF};
    }
}

std::uint8_t loaderCommandOf(const DeviceConfig& c) {
    // An old boot loader has the same command for all kinds, so this test precedes the kind.
    if (c.boot == Boot::Old)
        return kOldBootCommand;
    switch (c.kind) {
    case Kind::Reader:
        return 0x70;
    case Kind::Keypad:
        return 0x6F;
    case Kind::Gsm:
        return isCurrentGsmHardware(c) ? 0x22 : kOldBootCommand;
    default:
        return kOldBootCommand;
    }
}

void mark(std::vector<bool>& seen, std::size_t from, std::size_t count) {
    std::fill(seen.begin() + static_cast<std::ptrdiff_t>(from),
              seen.begin() + static_cast<std::ptrdiff_t>(from + count), true);
}

bool all(const std::vector<bool>& seen) {
    return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

} // namespace

// The kind must have a kernel loader, because the optional is dereferenced here; ModelledBus tests
// this before it builds the model. The base class is initialised first, so the other initialisers
// read config_ and not the moved-from parameter.
KernelLoaderDevice::KernelLoaderDevice(DeviceConfig config)
    : BusDevice(std::move(config)), loader_(*kernelLoaderKind(config_.kind)),
      application_(applicationRangeOf(config_)), command_(loaderCommandOf(config_)) {
    // The current GSM hardware has 80 KB of flash; its kernel takes the
    // application at 0x0000 and keeps it from flash address 0x4000 on.
    if (config_.kind == Kind::Gsm && isCurrentGsmHardware(config_))
        flashOffset_ = 0x4000;
    placeFactoryContents(memory_, config_);
    if (config_.kind == Kind::Gsm) {
        Bytes release(config_.moduleRelease.begin(), config_.moduleRelease.end());
        moduleMemory_.write(kGsmModuleRelease, release);
    }
    record_.kernel.assign(loader_.kernel.size(), 0xFF);
    record_.application.assign(application_.size(), 0xFF);
    kernelSeen_.assign(loader_.kernel.size(), false);
    applicationSeen_.assign(application_.size(), false);
}

Bytes KernelLoaderDevice::flashIdCode() const {
    Bytes code;
    for (std::uint16_t place : kIdCodePlaces)
        code.push_back(memory_.read(place, 1)[0]); // the places are image offsets, which are flash addresses
    return code;
}

std::optional<Bytes> KernelLoaderDevice::answerRead(std::uint32_t address, std::size_t length) {
    // Only the running application answers reads; the loaders only listen.
    if (state_ != State::Application)
        return std::nullopt;
    return memory_.read(address, length);
}

std::optional<Bytes> KernelLoaderDevice::answerExtendedRead(std::uint32_t address, std::size_t length) {
    if (config_.kind != Kind::Gsm || state_ != State::Application)
        return std::nullopt;
    return moduleMemory_.read(address, length);
}

bool KernelLoaderDevice::acceptWrite(std::uint32_t address, const Bytes& data) {
    switch (state_) {
    case State::Application:
        return inApplication(address, data);
    case State::AwaitingKernel:
        return busStopped() && awaitingKernel(address, data);
    case State::KernelRunning:
        return busStopped() && kernelRunning(address, data);
    case State::Hung:
        return false;
    }
    return false;
}

bool KernelLoaderDevice::isLoaderCommand(std::uint32_t address, const Bytes& data) const {
    return address == loader_.commandRegister && data.size() == 1 && data[0] == command_;
}

bool KernelLoaderDevice::inApplication(std::uint32_t address, const Bytes& data) {
    // Scratch writes are accepted even while the bus runs. They are stored only with large memory,
    // so a host learns the difference by reading back.
    if (config_.kind == Kind::Keypad && kKeypadScratch.holds(address, data.size())) {
        if (config_.largeMemory)
            memory_.write(address, data);
        return true;
    }
    // While the panel polls the bus, the boot loader cannot take it over.
    if (!busStopped() || !isLoaderCommand(address, data) || config_.faults.loaderCommand.take())
        return false;
    enterLoader();
    return true;
}

// Starts a fresh record of both ranges, while the command list and the counters run on across
// updates. Flash contents stay as they are until the kernel programs them.
void KernelLoaderDevice::enterLoader() {
    state_ = State::AwaitingKernel;
    record_.loaderCommands.push_back(command_);
    std::fill(kernelSeen_.begin(), kernelSeen_.end(), false);
    std::fill(record_.kernel.begin(), record_.kernel.end(), 0xFF);
    record_.kernelComplete = false;
    clearApplicationRecord();
}

bool KernelLoaderDevice::awaitingKernel(std::uint32_t address, const Bytes& data) {
    // The command register can lie inside the kernel range, as 0x0404 does for a transceiver
    // (0x0400 to 0x0A0D). A one-byte write of the command there is therefore a repeated command
    // before the first kernel block and kernel data after it.
    const bool kernelStarted = std::any_of(kernelSeen_.begin(), kernelSeen_.end(), [](bool b) { return b; });
    // The host repeats its loader command; the boot loader answers each until the kernel comes.
    if (!kernelStarted && isLoaderCommand(address, data)) {
        if (config_.faults.loaderCommand.take())
            return false;
        record_.loaderCommands.push_back(command_);
        return true;
    }
    if (loader_.kernel.holds(address, data.size())) {
        if (config_.faults.kernelBlock.take())
            return false;
        const std::size_t offset = address - loader_.kernel.first;
        std::copy(data.begin(), data.end(), record_.kernel.begin() + static_cast<std::ptrdiff_t>(offset));
        mark(kernelSeen_, offset, data.size());
        record_.kernelComplete = all(kernelSeen_);
        return true;
    }
    if (address == kAutoexecution && data.size() == 1) {
        // A refusal leaves the state unchanged, so the host can send the byte again.
        if (config_.faults.autoexecution.take())
            return false;
        record_.autoexecutionByte = data[0];
        // A partial kernel runs off into whatever the RAM holds and never answers again.
        state_ = record_.kernelComplete ? State::KernelRunning : State::Hung;
        return true;
    }
    return false;
}

bool KernelLoaderDevice::kernelRunning(std::uint32_t address, const Bytes& data) {
    // Tested before the application range, which for the current GSM hardware starts at 0x0000 and
    // so includes 0x000A and 0x000B. Only one-byte writes count as commands there; longer blocks
    // over these addresses are application data.
    if (address == kReset && data.size() == 1) {
        if (config_.faults.reset.take())
            return false;
        ++record_.resets;
        record_.resetByte = data[0];
        state_ = State::Application;
        return true;
    }
    if (address == kProgrammingRestart && data.size() == 1) {
        // A failing pass is used up only at the restart, so until then each block reaching into
        // the upper half is refused.
        if (passFailed_) {
            passFailed_ = false;
            --config_.faults.failingApplicationPasses;
        }
        ++record_.programmingRestarts;
        restartProgramming();
        return true;
    }
    return application_.holds(address, data.size()) && program(address, data);
}

bool KernelLoaderDevice::program(std::uint32_t address, const Bytes& data) {
    // A failing pass gives up halfway, so that only a full rewrite after the restart completes the range.
    const std::uint32_t halfway = application_.first + static_cast<std::uint32_t>(application_.size() / 2);
    // Blocks are refused whole. In the range 0xE000 to 0xFFFF halfway is 0xF000: 128 bytes at
    // 0xEF80 end just below it and pass, while 128 bytes at 0xEFC0 are refused.
    if (config_.faults.failingApplicationPasses > 0 && address + data.size() > halfway) {
        passFailed_ = true;
        return false;
    }
    const std::size_t offset = address - application_.first;
    std::copy(data.begin(), data.end(), record_.application.begin() + static_cast<std::ptrdiff_t>(offset));
    mark(applicationSeen_, offset, data.size());
    record_.applicationComplete = all(applicationSeen_);
    // The record keeps the bytes as sent for comparison; only this copy is scrambled.
    Bytes stored = data;
    if (loader_.scrambledImages)
        for (std::uint8_t& b : stored)
            b = device_secrets::imageScramble(b);
    // With an offset of 0x4000, application address 0xBFDF lands at flash address 0xFFDF, where
    // flashIdCode() reads the first ID byte.
    memory_.write(address + flashOffset_, stored);
    return true;
}

void KernelLoaderDevice::clearApplicationRecord() {
    std::fill(applicationSeen_.begin(), applicationSeen_.end(), false);
    std::fill(record_.application.begin(), record_.application.end(), 0xFF);
    record_.applicationComplete = false;
}

// The kernel erases the application range before it programs it again.
void KernelLoaderDevice::restartProgramming() {
    clearApplicationRecord();
    // The factory identity block lies in this range too, so the erase overwrites it as well.
    memory_.write(application_.first + flashOffset_, Bytes(application_.size(), 0xFF));
}

} // namespace sim::bus
