/*
 * Updates the GSM communicator, choosing the firmware by what the device reports about itself. The
 * module release is read first and can rule the update out; the identity block then tells current
 * from old hardware, and a word in it selects the image and, on old hardware, the kernel. The
 * chosen image, with the identity placed in it, goes through the shared device loader. Old
 * hardware is loaded only after the user agrees.
 */
#include "app/clock.h"
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "devices/device_loader.h"
#include "devices/gsm_identity.h"
#include "images/brand_table.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>

namespace {

constexpr int communicatorIndex = 0;
constexpr std::uint8_t firstImageCommand = 0x05;
constexpr std::uint8_t secondImageCommand = 0x22;

// Current hardware: the 80 KB images' offsets 0x4000-0x13FFF go to device
// addresses 0x0000-0xFFFF as one block; the identity and the ID code are
// placed at their image offsets.
constexpr AddressRange currentHardwareWindow{0x4000, 0x10000};
// The 16 identity bytes every update keeps, plus the two-byte calibration value behind them.
constexpr std::uint32_t currentHardwareIdentityLength = 18;
// Old hardware: a 64 KB image, image offset = device address.
constexpr AddressRange oldHardwareRange{0x4800, 0xB800};

std::optional<DeviceLoad> currentHardwareLoad(BusUpdate& run, std::vector<std::uint8_t> identity) {
    // Must be read before the resize below: once the block is cut to 18 bytes, identityWord finds
    // nothing at 24 and returns 0, which would select the first image every time.
    const bool secondImage = identityWord(identity, 24) == 1;
    const FirmwareImage image =
        imageForBrand(secondImage ? GsmSecondImage : GsmFirstImage, currentBrand.brandIndex);
    identity.resize(currentHardwareIdentityLength);
    // A calibration value out of range is replaced by zero instead of being carried into the new
    // firmware.
    if (!gsmCalibrationPlausible(identity))
        identity[16] = identity[17] = 0;
    // The identity lands at image offset 0xFEC0; as the window starts at 0x4000 and is sent to
    // device address 0, that is 0xBEC0 on the device.
    auto copy = buildImageCopy(run.spec.loader, image, currentHardwareWindow, identity);
    if (!copy)
        return std::nullopt;
    return DeviceLoad{std::move(*copy), 0x0000, secondImage ? secondImageCommand : firstImageCommand,
                      GsmSecondKernel};
}

std::optional<DeviceLoad> oldHardwareLoad(BusUpdate& run, const std::vector<std::uint8_t>& identity) {
    // Old hardware keeps its image selector at byte 22, not 24, and is given back only the first
    // 16 identity bytes, without the calibration value.
    const bool imageB = identityWord(identity, 22) == 1;
    auto copy = buildImageCopy(run.spec.loader, imageB ? GsmOldHardwareImageB : GsmOldHardwareImageA,
                               oldHardwareRange, std::span(identity.data(), keptIdentityLength));
    if (!copy)
        return std::nullopt;
    return DeviceLoad{std::move(*copy), oldHardwareRange.first, firstImageCommand,
                      imageB ? GsmSecondKernel : GsmFirstKernel};
}

// The release of the communicator's GSM module, logged; nothing when it cannot be read.
std::optional<std::string> readModuleRelease(BusUpdate& run) {
    std::array<std::uint8_t, gsmModuleReleaseLength> bytes{};
    if (run.link.readExtendedBlock(bytes.data(), gsmModuleReleaseAddress, bytes.size(), communicatorIndex) !=
        0) {
        run.boxForDevice(Msg::readingErrorOnDevice, communicatorIndex);
        return std::nullopt;
    }
    std::string release = gsmModuleRelease(bytes);
    run.sink.log(MessageCatalogue::text(Msg::moduleFirmwareReleasePrefix) + release + "\n");
    return release;
}

} // namespace

// Only the communicator at index 0 is ever updated; without it the bus is
// simply started again.
BusOutcome updateGsmCommunicator(BusUpdate& run, DeviceBitmap selection) {
    if (!hasDevice(selection, communicatorIndex))
        return BusOutcome::Done;
    sleepMs(500);
    run.logForDevice(run.spec.progressMessage, communicatorIndex);
    run.sink.pumpEvents();

    const auto release = readModuleRelease(run);
    if (!release)
        return BusOutcome::Failed;
    if (gsmModuleReleaseRefused(*release)) {
        run.sink.ask(MessageCatalogue::text(Msg::gsmReleaseIncompatible),
                     MessageCatalogue::text(Msg::confirmCaption), AskButtons::Ok);
        sleepMs(1000);
        // A refused module release leaves the communicator untouched but is no failure of the
        // procedure.
        return BusOutcome::Done;
    }

    const auto identity = run.read(DeviceRegister::identity, gsmIdentityLength, communicatorIndex);
    if (!identity) {
        run.boxForDevice(Msg::readingErrorOnDevice, communicatorIndex);
        return BusOutcome::Failed;
    }
    const bool currentHardware = gsmHasCurrentHardware(*identity);
    // Current hardware goes on without the question; on old hardware anything but Yes ends the
    // procedure as failed.
    if (!currentHardware &&
        run.sink.ask(MessageCatalogue::text(Msg::gsmHardwareTakesOnly111Question),
                     MessageCatalogue::text(Msg::confirmCaption), AskButtons::YesNo) != Answer::Yes)
        return BusOutcome::Failed;
    const auto load = currentHardware ? currentHardwareLoad(run, *identity) : oldHardwareLoad(run, *identity);
    if (!load) {
        run.box(Msg::commandsRefused);
        return BusOutcome::Failed;
    }
    // There is no next device here, so a load that ends as Skipped is reported as Done, just like
    // a completed one.
    return asBusOutcome(loadDevice(run, communicatorIndex, *load));
}
