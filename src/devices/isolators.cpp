#include "app/clock.h"
#include "devices/block_loader.h"
#include "devices/bus_control.h"
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "link/panel_link.h"
#include "text/message_ids.h"

namespace {

const BlockLoader& isolatorLoader() {
    static const BlockLoader loader{0x00FF, 0x01A0, 0x019E, 64, IsolatorKernel, IsolatorImage};
    return loader;
}

constexpr int probeAttempts = 3;
// Loader releases above 18 (low five bits) jump to the kernel by themselves.
bool jumpsToKernelItself(std::uint8_t release) {
    return (release & 0x1F) > 0x12;
}

// An isolator is there and idle when one of three single frames reads 0 from its status register.
bool answersIdle(BusUpdate& run, int index) {
    for (int attempt = 0; attempt < probeAttempts; ++attempt) {
        std::uint8_t status = 0xFF;
        if (run.link.readFrame(&status, isolatorLoader().statusRegister, 1, run.bank,
                               static_cast<std::uint8_t>(index)) == 0)
            return status == BlockStatus::idle;
    }
    return false;
}

enum class IsolatorResult { Next, Programmed, EndProcedure };

IsolatorResult updateIsolator(BusUpdate& run, int index) {
    const BlockLoader& loader = isolatorLoader();
    run.logForDevice(Msg::searchingIsolatorLine, index);
    if (!answersIdle(run, index))
        return IsolatorResult::Next;

    const auto release = readLoaderRelease(run, index);
    if (!release) {
        run.box(Msg::kernelAutoexecutionFailed);
        return IsolatorResult::Next;
    }
    if (!writeBlockKernel(run, loader, index)) {
        run.box(Msg::kernelWriteFailed);
        return IsolatorResult::EndProcedure;
    }
    if (jumpsToKernelItself(*release)) {
        sleepMs(1000);
    } else if (!setKernelJump(run, loader, index)) {
        run.box(Msg::kernelWriteFailed);
        return IsolatorResult::EndProcedure;
    }

    if (!run.writeByte(0xF8, DeviceRegister::isolatorControl, index) ||
        !run.writeByte(0x73, DeviceRegister::isolatorControl, index)) {
        run.box(Msg::kernelAutoexecutionFailed);
        return IsolatorResult::Next;
    }
    sleepMs(2000);
    const auto ready = readStatus(run, loader, index);
    if (!ready || *ready != BlockStatus::loaderReady) {
        run.box(Msg::kernelAutoexecutionFailed);
        return IsolatorResult::Next;
    }

    run.logForDevice(run.spec.progressMessage, index);
    run.sink.showGauge(firmwareBlocks - 1);
    writeFirmwareBlocks(run, loader, index);
    return IsolatorResult::Programmed;
}

// The isolator just programmed restarts with the bus running; the bus is
// then stopped again for the next one.
bool restartBus(BusUpdate& run) {
    startBus(run);
    sleepMs(5000);
    if (!stopBus(run))
        return false;
    sleepMs(300);
    return true;
}

} // namespace

// Every isolator that answers is updated; they have no bitmaps.
BusOutcome updateIsolators(BusUpdate& run, DeviceBitmap selection) {
    for (int index = 0; index < run.spec.indexesVisited; ++index) {
        if (!hasDevice(selection, index))
            continue;
        const IsolatorResult result = updateIsolator(run, index);
        if (result == IsolatorResult::EndProcedure)
            return BusOutcome::Failed;
        if (result == IsolatorResult::Programmed && !restartBus(run))
            return BusOutcome::Failed;
    }
    sleepMs(1000);
    return BusOutcome::Done;
}
