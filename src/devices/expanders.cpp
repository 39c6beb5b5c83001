/*
 * Updates the selected expanders one after another. Each one's information block is read first, to
 * skip radio expansions and unrecognized types with a log line; the others have their identity
 * read and are handed to the shared loader with the image for the current brand. A failed read
 * ends the whole procedure, while a skip moves on to the next device.
 */
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "devices/device_loader.h"
#include "images/brand_table.h"
#include "text/message_ids.h"

namespace {

constexpr std::uint8_t loaderCommand = 0x05;

DeviceOutcome updateExpander(BusUpdate& run, int index) {
    const PeripheralSpec& spec = run.spec;
    const auto information = run.read(DeviceRegister::information, spec.informationLength, index);
    if (!information) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    // A radio expansion says so in byte 7, whatever byte 1 holds.
    if ((*information)[7] & 0x20) {
        run.logForDevice(spec.wirelessSkipMessage, index);
        return DeviceOutcome::Skipped;
    }
    // Either of the two top bits is enough to skip the device: 0x40 is passed over, 0x3F goes on.
    if ((*information)[1] & 0xC0) {
        run.logForDevice(Msg::expanderTypeNotRecognizedLine, index);
        return DeviceOutcome::Skipped;
    }
    run.logForDevice(spec.progressMessage, index);
    run.sink.pumpEvents();

    const auto identity = run.read(DeviceRegister::identity, spec.identityLength, index);
    if (!identity) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    return loadImage(run, index, spec.applicationImage(currentBrand.brandIndex, false), *identity,
                     loaderCommand);
}

} // namespace

BusOutcome updateExpanders(BusUpdate& run, DeviceBitmap selection) {
    return updateEachSelected(run, selection, updateExpander);
}
