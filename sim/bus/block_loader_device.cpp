/*
 * Simulates a device that takes firmware through a loader started in RAM. Writes pass through
 * acceptWrite, which turns them down while the bus runs and otherwise hands them to idleWrite or
 * block according to state_. In Idle the kernel, the jump and the control bytes are gathered, and
 * the start command enters LoaderReady only if loaderCanStart agrees. After that, writes must be
 * firmware blocks and reads yield nothing but the status, until the highest-numbered block brings
 * back Idle.
 */
#include "sim/bus/block_loader_device.h"

#include "sim/bus/factory_contents.h"

#include <algorithm>

namespace sim::bus {

BlockLoaderDevice::BlockLoaderDevice(DeviceConfig config)
    : BusDevice(std::move(config)), loader_(*blockLoaderKind(config_.kind)), status_(config_.status) {
    placeFactoryContents(memory_, config_);
    record_.kernel.assign(loader_.kernel.size(), 0xFF);
    record_.firmware.assign(loader_.blockSize * kBlockCount, 0xFF);
    // A kernel byte may itself be 0xFF, so arrival is tracked by these flags and not by comparing
    // with the fill value.
    kernelSeen_.assign(loader_.kernel.size(), false);
}

bool BlockLoaderDevice::needsJump() const {
    const std::uint8_t r = config_.loaderRelease;
    if (config_.kind == Kind::Siren)
        return r != 0x94 && r != 0xA0;
    // Only the low five bits count here: 0x92 gives 0x12 and needs the jump, 0x94 gives 0x14 and
    // does not.
    return (r & 0x1F) <= 0x12;
}

Bytes BlockLoaderDevice::expectedJump() const {
    return {0xCC, static_cast<std::uint8_t>(loader_.kernel.first >> 8),
            static_cast<std::uint8_t>(loader_.kernel.first & 0xFF)};
}

std::optional<Bytes> BlockLoaderDevice::answerRead(std::uint32_t address, std::size_t length) {
    const bool statusRead = address == loader_.statusRegister && length == 1;
    if (state_ == State::LoaderReady) {
        // The loader answers nothing but its status.
        if (!statusRead || config_.faults.statusRead.take())
            return std::nullopt;
        // The fault check above comes first, so an unanswered read uses up no busy read. With two
        // busy polls, the first two answered reads after a block still show loader ready and the
        // third shows status_.
        if (busyReads_.take())
            return Bytes{kStatusLoaderReady};
        return Bytes{status_};
    }
    if (statusRead)
        return Bytes{status_};
    return memory_.read(address, length);
}

bool BlockLoaderDevice::acceptWrite(std::uint32_t address, const Bytes& data) {
    // The panel's polling owns the bus until STOP.
    if (!busStopped())
        return false;
    return state_ == State::Idle ? idleWrite(address, data) : block(address, data);
}

bool BlockLoaderDevice::idleWrite(std::uint32_t address, const Bytes& data) {
    if (address == kControlRegister && data.size() == 1)
        return control(data[0]);
    if (loader_.kernel.holds(address, data.size())) {
        const std::size_t offset = address - loader_.kernel.first;
        std::copy(data.begin(), data.end(), record_.kernel.begin() + static_cast<std::ptrdiff_t>(offset));
        std::fill_n(kernelSeen_.begin() + static_cast<std::ptrdiff_t>(offset), data.size(), true);
        // Recomputed from the flags at each write, so kernel pieces may come in any order, overlap
        // or repeat.
        record_.kernelComplete =
            std::all_of(kernelSeen_.begin(), kernelSeen_.end(), [](bool b) { return b; });
        memory_.write(address, data);
        return true;
    }
    if (address == loader_.jumpRegister && data.size() == 3) {
        record_.jump = data;
        memory_.write(address, data);
        return true;
    }
    return false;
}

bool BlockLoaderDevice::control(std::uint8_t value) {
    if (value == kControlArm) {
        armed_ = true;
    } else if (armed_ && value == kControlPrepare) {
        armed_ = false;
        ++record_.preparations;
    } else if (armed_ && value == kControlStartLoader) {
        armed_ = false;
        // The command is acknowledged and disarms even when the loader cannot start; the host can
        // tell only from the unchanged status.
        if (loaderCanStart()) {
            state_ = State::LoaderReady;
            status_ = kStatusLoaderReady;
            ++record_.loaderStarts;
        }
    } else {
        // An unknown value leaves armed_ as it was and is not recorded.
        return false;
    }
    record_.control.push_back(value);
    return true;
}

bool BlockLoaderDevice::loaderCanStart() const {
    // Loader releases below 128 of the sirens cannot run this kernel at all.
    if (config_.kind == Kind::Siren && config_.loaderRelease < 0x80)
        return false;
    if (config_.faults.loaderNeverReady || !record_.kernelComplete)
        return false;
    return !needsJump() || record_.jump == expectedJump();
}

bool BlockLoaderDevice::block(std::uint32_t address, const Bytes& data) {
    const auto number = static_cast<int>(address) - kFirstBlock;
    if (number < 0 || number >= kBlockCount || data.size() != loader_.blockSize)
        return false;
    // Taken after the range and size checks, so a malformed block does not use up a planned fault.
    if (config_.faults.blockWrite.take())
        return false;
    std::copy(data.begin(), data.end(),
              record_.firmware.begin() + static_cast<std::ptrdiff_t>(loader_.blockSize) * number);
    record_.blocks.push_back(number);
    if (number == kBlockCount - 1) {
        // The last block: the device restarts into its new firmware.
        state_ = State::Idle;
        status_ = kStatusIdle;
        ++record_.restarts;
        return true;
    }
    status_ = kStatusBlockAccepted;
    // A fresh copy for each block, so the configured count applies again every time.
    busyReads_ = config_.busyPolls;
    return true;
}

} // namespace sim::bus
