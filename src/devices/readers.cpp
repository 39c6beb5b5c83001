/*
 * Brings the selected bus readers up to date through updateEachSelected. For each, updateReader
 * reads an information block to pass over wireless units, then an identity block that tells which
 * boot loader the reader has; this sets both the image and the boot command given to loadImage. A
 * failed read shows a box and returns EndProcedure, whereas a wireless unit is logged and returns
 * Skipped.
 */
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "devices/device_loader.h"
#include "images/brand_table.h"
#include "text/message_ids.h"

namespace {

constexpr std::uint8_t wirelessUnitMark = 0x80;
constexpr std::uint8_t newBootCommand = 0x70;
constexpr std::uint8_t oldBootCommand = 0x05;

// Readers with the newer boot loader sign bytes 20-21 of their identity block with 0xA5 0xA5.
bool readerHasNewBoot(const std::vector<std::uint8_t>& identity) {
    // The size is tested first, so a shorter block counts as an older loader instead of being read
    // past its end.
    return identity.size() >= 22 && identity[20] == 0xA5 && identity[21] == 0xA5;
}

DeviceOutcome updateReader(BusUpdate& run, int index) {
    const PeripheralSpec& spec = run.spec;
    const auto information = run.read(DeviceRegister::information, spec.informationLength, index);
    if (!information) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    if ((*information)[2] == wirelessUnitMark) {
        run.logForDevice(spec.wirelessSkipMessage, index);
        return DeviceOutcome::Skipped;
    }
    run.logForDevice(spec.progressMessage, index);
    run.sink.pumpEvents();

    const auto identity = run.read(DeviceRegister::identity, spec.identityLength, index);
    if (!identity) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    const bool newBoot = readerHasNewBoot(*identity);
    return loadImage(run, index, spec.applicationImage(currentBrand.brandIndex, newBoot),
                     std::span(identity->data(), keptIdentityLength),
                     newBoot ? newBootCommand : oldBootCommand);
}

} // namespace

BusOutcome updateReaders(BusUpdate& run, DeviceBitmap selection) {
    return updateEachSelected(run, selection, updateReader);
}
