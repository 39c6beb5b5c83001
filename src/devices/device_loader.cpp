/*
 * Takes one bus device through its firmware load. A copy of the image is made first, holding the
 * device's own identity and the flash ID code; then the loader command goes out, the kernel
 * follows in blocks and is started, the application is written and the device is reset. Fixed
 * pauses separate these steps, since nothing here polls the device for readiness. The kind's
 * loader parameters decide how some failures end and whether a failed application write may be
 * repeated.
 */
#include "devices/device_loader.h"

#include "app/clock.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kernelBlockSize = 50;
constexpr int loaderCommandRepeats = 4;
constexpr unsigned pauseBeforeAutoexecution = 50;
constexpr unsigned kernelStartTime = 5000;
constexpr unsigned pauseAfterReset = 1000;
constexpr int maxEventsDrained = 1000;
constexpr int resumeAttempts = 4;

// The kernel image's byte at `address`; kernels hold 0xFF outside their code.
std::uint8_t kernelByte(const FirmwareImage& kernel, std::uint32_t address) {
    const FirmwareImage byte = kernel.window(address, 1);
    return byte.empty() ? 0xFF : byte[0];
}

// Only the first three commands must be acknowledged; the device may already
// be in its loader when the fourth arrives.
bool sendLoaderCommand(BusUpdate& run, int index, std::uint8_t command) {
    const std::uint16_t registerAddress = run.spec.loader.commandRegister;
    for (int attempt = 1; attempt <= loaderCommandRepeats; ++attempt) {
        const bool acknowledged = run.writeByte(command, registerAddress, index);
        if (!acknowledged && attempt < loaderCommandRepeats)
            return false;
    }
    return true;
}

bool writeKernel(BusUpdate& run, int index, const FirmwareImage& kernel) {
    const AddressRange& range = run.spec.loader.kernelRange;
    // The last block is cut to what is left of the range: 120 bytes go out as 50, 50 and 20. A
    // block for which the image has no bytes counts as a failed write.
    for (std::uint32_t address = range.first; address < range.end(); address += kernelBlockSize) {
        const FirmwareImage block = kernel.window(address, std::min(kernelBlockSize, range.end() - address));
        if (block.empty() || !run.write(std::span(block.begin(), block.end()), address, index))
            return false;
        run.sink.setGauge(static_cast<int>(address + kernelBlockSize - range.first));
        run.sink.pumpEvents();
    }
    return true;
}

bool writeApplication(BusUpdate& run, int index, const DeviceLoad& load) {
    run.sink.attachGauge();
    return run.write(load.image.bytes(), load.deviceAddress, index);
}

// After a failed application write: the user may have the link re-established
// and the write repeated as often as it takes.
bool retryApplication(BusUpdate& run, int index, const DeviceLoad& load) {
    // The question returns after a failed open as well as after a failed write, so only an answer
    // other than Yes gives up.
    while (run.sink.ask(MessageCatalogue::text(Msg::applicationWriteRetryQuestion),
                        MessageCatalogue::text(Msg::confirmCaption), AskButtons::YesNo) == Answer::Yes) {
        run.log(Msg::waitLongProcessLine);
        sleepMs(8000);
        run.link.close();
        sleepMs(1000);
        // Has to come before the open: an unlocked board takes no greeting, so the new connection
        // must be made without one.
        forgetLanGreeting();
        if (run.link.open(run.context.portNumber) != 0) {
            // Nothing can reach the device: the user may reconnect and answer again.
            run.sink.ask(openFailureMessage(run.link), messageCaption, AskButtons::Ok);
            continue;
        }
        sleepMs(3000);
        // Tells the kernel to take the whole application again.
        for (int attempt = 0; attempt < resumeAttempts; ++attempt)
            if (run.writeByte(0x00, DeviceRegister::rewriteApplication, index))
                break;
        // The write is repeated even when none of the resume commands was acknowledged; its own
        // result decides.
        sleepMs(10000);
        if (writeApplication(run, index, load))
            return true;
    }
    run.sink.ask(
        MessageCatalogue::format(Msg::fatalUpdateErrorAtAddress, static_cast<unsigned>(load.deviceAddress)),
        MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
    return false;
}

// Where a failed step leaves the device loop; GoOn continues with the same device.
DeviceOutcome endedBy(OnFailure policy) {
    switch (policy) {
    case OnFailure::NextDevice:
        return DeviceOutcome::Skipped;
    case OnFailure::FinishProcedure:
        return DeviceOutcome::FinishProcedure;
    case OnFailure::GoOn:
    case OnFailure::EndProcedure:
        break;
    }
    // A caller that honours GoOn must test for it beforehand; passed in here, it ends the
    // procedure.
    return DeviceOutcome::EndProcedure;
}

} // namespace

std::optional<ImageCopy> buildImageCopy(const LoaderParameters& loader, const FirmwareImage& image,
                                        const AddressRange& range, std::span<const std::uint8_t> identity,
                                        std::uint32_t identityAddress) {
    // The identity and the code go into a private copy, so the shared image stays unchanged for
    // the next device. The kind's flashIdCode must be set, as it is dereferenced below.
    auto copy = ImageCopy::of(image, range.first, range.length);
    if (!copy || !copy->place(identityAddress, identity, loader.scrambledImages) ||
        !copy->placeFlashIdCode(*loader.flashIdCode, loader.scrambledImages))
        return std::nullopt;
    return copy;
}

DeviceOutcome loadImage(BusUpdate& run, int index, const FirmwareImage& image,
                        std::span<const std::uint8_t> identity, std::uint8_t command,
                        std::uint32_t identityAddress) {
    const PeripheralSpec& spec = run.spec;
    auto copy = buildImageCopy(spec.loader, image, spec.applicationRange, identity, identityAddress);
    if (!copy) {
        // The box is the one for refused loader commands, although nothing has been sent to the
        // device yet.
        run.box(Msg::commandsRefused);
        return DeviceOutcome::Skipped;
    }
    return loadDevice(run, index,
                      DeviceLoad{std::move(*copy), spec.applicationRange.first, command, *spec.kernelImage});
}

DeviceOutcome loadDevice(BusUpdate& run, int index, const DeviceLoad& load) {
    const LoaderParameters& loader = run.spec.loader;

    if (!sendLoaderCommand(run, index, load.command)) {
        run.box(Msg::commandsRefused);
        return endedBy(loader.commandFailure);
    }
    sleepMs(loader.pauseAfterCommands);
    run.sink.showGauge(loader.kernelGaugeRange);

    if (!writeKernel(run, index, load.kernel)) {
        run.box(Msg::kernelWriteFailed);
        return DeviceOutcome::EndProcedure;
    }

    if (loader.drainEventsAfterKernel)
        for (int event = 0; event < maxEventsDrained; ++event)
            run.sink.pumpEvents();
    sleepMs(pauseBeforeAutoexecution);
    run.sink.pumpEvents();
    // The start value is the kernel image's byte just past the kernel range, which the block loop
    // did not send. With a range of 0x1000 to 0x17FF it is the byte at 0x1800, or 0xFF if the
    // image has none there.
    if (!run.writeByte(kernelByte(load.kernel, loader.kernelRange.end()), DeviceRegister::kernelStart,
                       index)) {
        run.box(Msg::kernelAutoexecutionFailed);
        // Under GoOn the box is still shown, but the application write is attempted all the same.
        if (loader.autoexecutionFailure != OnFailure::GoOn)
            return endedBy(loader.autoexecutionFailure);
    }

    sleepMs(kernelStartTime);
    if (!writeApplication(run, index, load)) {
        if (!loader.retryApplicationWrite) {
            run.box(Msg::fatalUpdateError);
            return DeviceOutcome::EndProcedure;
        }
        if (!retryApplication(run, index, load))
            return DeviceOutcome::EndProcedure;
    }

    run.sink.showGauge(loader.kernelGaugeRange);
    sleepMs(loader.pauseBeforeReset);
    // The reset value also comes from the kernel image, at the address where the application
    // starts, and not from the application itself.
    if (!run.writeByte(kernelByte(load.kernel, load.deviceAddress), DeviceRegister::reset, index)) {
        // The application is already written at this point, so an unacknowledged reset is only
        // reported and the device still counts as updated.
        if (loader.resetFailure == ResetFailureReport::Box)
            run.box(Msg::resetCommandFailed);
        else
            run.sink.log(MessageCatalogue::text(Msg::resetCommandFailed) + "\n");
    }
    sleepMs(pauseAfterReset);
    ++run.devicesUpdated;
    return DeviceOutcome::Updated;
}
