#include "app/clock.h"
#include "devices/block_loader.h"
#include "devices/bus_control.h"
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "link/panel_link.h"
#include "text/message_ids.h"
#include "text/program_texts.h"

#include <vector>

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

// Absent: no answer, or not idle (skipped without a message). The blocks,
// written or not, are followed by the bus restart.
enum class IsolatorResult { Absent, NotUpdated, BlocksWritten, BlocksFailed, EndProcedure };

IsolatorResult updateIsolator(BusUpdate& run, int index) {
    const BlockLoader& loader = isolatorLoader();
    run.logForDevice(Msg::searchingIsolatorLine, index);
    if (!answersIdle(run, index))
        return IsolatorResult::Absent;

    const auto release = readLoaderRelease(run, index);
    if (!release) {
        run.box(Msg::kernelAutoexecutionFailed);
        return IsolatorResult::NotUpdated;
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
        return IsolatorResult::NotUpdated;
    }
    sleepMs(2000);
    const auto ready = readStatus(run, loader, index);
    if (!ready || *ready != BlockStatus::loaderReady) {
        run.box(Msg::kernelAutoexecutionFailed);
        return IsolatorResult::NotUpdated;
    }

    run.logForDevice(run.spec.progressMessage, index);
    run.sink.showGauge(firmwareBlocks - 1);
    return writeFirmwareBlocks(run, loader, index) == BlocksResult::Written ? IsolatorResult::BlocksWritten
                                                                            : IsolatorResult::BlocksFailed;
}

// The isolator just programmed restarts with the bus running; the bus is
// then stopped again for the next one. A panel that refuses either command
// ends the procedure.
bool restartBus(BusUpdate& run) {
    if (!startBus(run))
        return false;
    sleepMs(5000);
    if (!stopBus(run))
        return false;
    sleepMs(300);
    return true;
}

BusOutcome endNaming(BusUpdate& run, const std::vector<int>& notUpdated, BusOutcome outcome) {
    if (notUpdated.empty())
        return outcome;
    run.notUpdatedLine = ProgramText::isolatorsNotUpdatedLine(notUpdated);
    return BusOutcome::Failed;
}

} // namespace

// Every isolator that answers is updated; they have no bitmaps. Those found
// but not updated are named at the end instead of the success texts.
BusOutcome updateIsolators(BusUpdate& run, DeviceBitmap selection) {
    std::vector<int> notUpdated;
    for (int index = 0; index < run.spec.indexesVisited; ++index) {
        if (!hasDevice(selection, index))
            continue;
        const IsolatorResult result = updateIsolator(run, index);
        if (result != IsolatorResult::Absent && result != IsolatorResult::BlocksWritten)
            notUpdated.push_back(deviceNumber(index));
        if (result == IsolatorResult::EndProcedure)
            return endNaming(run, notUpdated, BusOutcome::Failed);
        const bool blocksSent =
            result == IsolatorResult::BlocksWritten || result == IsolatorResult::BlocksFailed;
        if (blocksSent && !restartBus(run))
            return endNaming(run, notUpdated, BusOutcome::Failed);
    }
    sleepMs(1000);
    return endNaming(run, notUpdated, BusOutcome::Done);
}
