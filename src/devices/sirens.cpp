#include "app/clock.h"
#include "devices/block_loader.h"
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "text/message_ids.h"

namespace {

const BlockLoader& sirenLoader() {
    static const BlockLoader loader{0x00EF, 0x0400, 0x01DC, 128, SirenKernel, SirenImage};
    return loader;
}

// Loader releases below 128 cannot take the new firmware; 0x94 and 0xA0 jump
// to the kernel by themselves.
constexpr std::uint8_t firstUpgradableRelease = 128;
bool jumpsToKernelItself(std::uint8_t release) {
    return release == 0x94 || release == 0xA0;
}

enum class SirenResult { Next, StatusLost };

SirenResult updateSiren(BusUpdate& run, int index) {
    const BlockLoader& loader = sirenLoader();
    const auto release = readLoaderRelease(run, index);
    if (!release) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::Next;
    }
    const auto status = readStatus(run, loader, index);
    if (!status || *status != BlockStatus::idle)
        return SirenResult::Next;
    if (!writeBlockKernel(run, loader, index)) {
        run.box(Msg::kernelWriteFailed);
        return SirenResult::Next;
    }

    if (*release < firstUpgradableRelease) {
        run.box(Msg::sirenNotUpgradable);
        return SirenResult::Next;
    }
    if (jumpsToKernelItself(*release)) {
        sleepMs(1000);
    } else if (!setKernelJump(run, loader, index)) {
        run.box(Msg::kernelWriteFailed);
        return SirenResult::Next;
    }

    if (!run.writeByte(0xF8, DeviceRegister::isolatorControl, index)) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::Next;
    }
    sleepMs(500);
    if (!run.writeByte(0x73, DeviceRegister::isolatorControl, index)) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::Next;
    }
    sleepMs(2500);
    const auto ready = readStatus(run, loader, index);
    if (!ready || *ready != BlockStatus::loaderReady) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::Next;
    }

    run.logForDevice(run.spec.progressMessage, index);
    run.sink.showGauge(firmwareBlocks - 1);
    return writeFirmwareBlocks(run, loader, index) == BlocksResult::StatusLost ? SirenResult::StatusLost
                                                                               : SirenResult::Next;
}

} // namespace

// A siren whose status cannot be read any more ends the loop; the bus is then
// started at once.
BusOutcome updateSirens(BusUpdate& run, DeviceBitmap selection) {
    for (int index = 0; index < run.spec.indexesVisited; ++index)
        if (hasDevice(selection, index) && updateSiren(run, index) == SirenResult::StatusLost)
            return BusOutcome::Done;
    sleepMs(3000);
    return BusOutcome::Done;
}
