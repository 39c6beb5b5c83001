/*
 * Updates the selected sirens one by one: each gets a kernel, is made to start it, and then takes
 * its firmware in blocks. updateSiren goes through these stages and returns at the first that
 * fails; updateSirens gathers the results into one list of sirens not updated. A status lost
 * during the firmware blocks is kept apart from other failures, because it stops further sirens
 * from being tried.
 */
#include "app/clock.h"
#include "devices/block_loader.h"
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "text/message_ids.h"
#include "text/program_texts.h"

#include <vector>

namespace {

const BlockLoader& sirenLoader() {
    // Built on the first call and shared by later ones, so it does not depend on the order in
    // which static objects of different files are initialised.
    static const BlockLoader loader{0x00EF, 0x0400, 0x01DC, 128, SirenKernel, SirenImage};
    return loader;
}

// Loader releases below 128 cannot take the new firmware; 0x94 and 0xA0 jump
// to the kernel by themselves.
constexpr std::uint8_t firstUpgradableRelease = 128;
// These are 148 and 160, both above 128, so they pass the release test in updateSiren and differ
// just in how the kernel is started.
bool jumpsToKernelItself(std::uint8_t release) {
    return release == 0x94 || release == 0xA0;
}

enum class SirenResult { Updated, NotUpdated, StatusLost };

SirenResult updateSiren(BusUpdate& run, int index) {
    const BlockLoader& loader = sirenLoader();
    const auto release = readLoaderRelease(run, index);
    if (!release) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::NotUpdated;
    }
    // An unreadable status, or one other than idle, ends this siren without a box here. The result
    // is NotUpdated and not StatusLost, so the next siren is still tried.
    const auto status = readStatus(run, loader, index);
    if (!status || *status != BlockStatus::idle)
        return SirenResult::NotUpdated;
    if (!writeBlockKernel(run, loader, index)) {
        run.box(Msg::kernelWriteFailed);
        return SirenResult::NotUpdated;
    }

    if (*release < firstUpgradableRelease) {
        run.box(Msg::sirenNotUpgradable);
        return SirenResult::NotUpdated;
    }
    if (jumpsToKernelItself(*release)) {
        sleepMs(1000);
    } else if (!setKernelJump(run, loader, index)) {
        run.box(Msg::kernelWriteFailed);
        return SirenResult::NotUpdated;
    }

    // The two writes and their pauses form one sequence: 0xF8, half a second, 0x73, then 2.5
    // seconds before the status must read loaderReady. No firmware block goes out without that
    // status.
    if (!run.writeByte(0xF8, DeviceRegister::isolatorControl, index)) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::NotUpdated;
    }
    sleepMs(500);
    if (!run.writeByte(0x73, DeviceRegister::isolatorControl, index)) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::NotUpdated;
    }
    sleepMs(2500);
    const auto ready = readStatus(run, loader, index);
    if (!ready || *ready != BlockStatus::loaderReady) {
        run.box(Msg::kernelAutoexecutionFailed);
        return SirenResult::NotUpdated;
    }

    run.logForDevice(run.spec.progressMessage, index);
    run.sink.showGauge(firmwareBlocks - 1);
    switch (writeFirmwareBlocks(run, loader, index)) {
    case BlocksResult::Written:
        return SirenResult::Updated;
    case BlocksResult::StatusLost:
        return SirenResult::StatusLost;
    case BlocksResult::WriteFailed:
        break;
    }
    return SirenResult::NotUpdated;
}

} // namespace

// A siren whose status cannot be read any more ends the loop; the bus is then
// started at once. Every selected siren that did not take its firmware, the
// ones never reached included, is named at the end instead of the success texts.
BusOutcome updateSirens(BusUpdate& run, DeviceBitmap selection) {
    std::vector<int> notUpdated;
    bool statusLost = false;
    for (int index = 0; index < run.spec.indexesVisited; ++index) {
        if (!hasDevice(selection, index))
            continue;
        // After a lost status the remaining sirens are listed without being contacted. With
        // indexes 0, 2 and 5 selected, 0 updated and the status lost at 2, the list holds the
        // numbers of 2 and 5.
        const SirenResult result = statusLost ? SirenResult::NotUpdated : updateSiren(run, index);
        if (result != SirenResult::Updated)
            notUpdated.push_back(deviceNumber(index));
        statusLost = statusLost || result == SirenResult::StatusLost;
    }
    if (!statusLost)
        sleepMs(3000);
    if (notUpdated.empty())
        return BusOutcome::Done;
    run.notUpdatedLine = ProgramText::sirensNotUpdatedLine(notUpdated);
    return BusOutcome::Failed;
}
