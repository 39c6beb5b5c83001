#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "devices/device_loader.h"
#include "text/message_ids.h"

namespace {

constexpr std::uint16_t presenceAddress = 0x0432;
constexpr std::uint32_t presenceLength = 2;
constexpr std::uint8_t loaderCommand = 0x05;

// The power card sits at page byte 0 only; a read of its presence register
// tells that it is really there before anything is sent.
DeviceOutcome updateCard(BusUpdate& run, int index) {
    if (!run.read(presenceAddress, presenceLength, index)) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    run.log(run.spec.progressMessage);

    const auto identity = run.read(DeviceRegister::identity, run.spec.identityLength, index);
    if (!identity) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    return loadImage(run, index, run.spec.applicationImage(0, false), *identity, loaderCommand);
}

} // namespace

BusOutcome updatePowerCard(BusUpdate& run, DeviceBitmap selection) {
    return updateEachSelected(run, selection, updateCard);
}
