/*
 * Updates the selected keypads one by one. For each, two blocks are read from the keypad; they
 * choose its model, images and boot command, and the first bytes of the identity block go into the
 * image copy that loadDevice then sends. The sweep matters as much as the kind: a kind without a
 * model of its own becomes TOLM-KB or TOLM-KA by the sweep it is found in. A skipped keypad leaves
 * the run going, while a failed read of either block ends it.
 */
#include "app/clock.h"
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "devices/device_loader.h"
#include "devices/keypad_identity.h"
#include "images/brand_table.h"
#include "link/open_failure_message.h"
#include "text/message_ids.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t newBootCommand = 0x6F;
constexpr std::uint8_t oldBootCommand = 0x05;
constexpr AddressRange briskoRange{0x4000, 0xC000};
constexpr AddressRange keypadRange{0x4800, 0xB800};

// What each keypad model is sent and how its progress line reads.
struct KeypadImages {
    // Both are filled for each model; updateKeypad picks one by the keypad's boot loader, and the
    // same test picks the boot command.
    const BrandImages* newBoot;
    const BrandImages* oldBoot;
    const FirmwareImage* kernel;
    AddressRange range;
    int progressMessage;
};

KeypadImages imagesFor(KeypadModel model, std::span<const std::uint8_t> identity) {
    switch (model) {
    case KeypadModel::Brisko:
        return {&BriskoNewBoot, &BriskoOldBoot, &BriskoQuilloKernel, briskoRange,
                Msg::updatingBriskoKeypadLine};
    case KeypadModel::Quillo:
        return {&QuilloNewBoot, &QuilloOldBoot, &BriskoQuilloKernel, keypadRange,
                Msg::updatingQuilloKeypadLine};
    case KeypadModel::TolmKb:
        if (usesAlternateTolmKbImages(identity))
            return {&TolmKbAltNewBoot, &TolmKbAltOldBoot, &TolmKeypadKernel, keypadRange,
                    Msg::updatingTolmKbKeypadLine};
        return {&TolmKbNewBoot, &TolmKbOldBoot, &TolmKeypadKernel, keypadRange,
                Msg::updatingTolmKbKeypadLine};
    case KeypadModel::TolmKa:
    // updateKeypad returns before it gets here with NotUpdated; the case is listed so that the
    // switch names every model, and it would share the TOLM-KA images.
    case KeypadModel::NotUpdated:
        break;
    }
    return {&TolmKaNewBoot, &TolmKaOldBoot, &TolmKeypadKernel, keypadRange, Msg::updatingTolmKaKeypadLine};
}

// Keypads with too little memory for the current firmware fail to keep this text.
bool passesMemoryCheck(BusUpdate& run, int index) {
    // strlen leaves out the closing zero, so 13 bytes are written and read back.
    const auto text =
        std::span(reinterpret_cast<const std::uint8_t*>(memoryCheckText), std::strlen(memoryCheckText));
    if (!run.write(text, memoryCheckAddress, index))
        return false;
    const auto readBack = run.read(memoryCheckAddress, static_cast<std::uint32_t>(text.size()), index);
    // The form of std::equal with both ends also compares lengths, so a short answer fails instead
    // of being read past its end.
    return readBack && std::equal(text.begin(), text.end(), readBack->begin(), readBack->end());
}

DeviceOutcome updateKeypad(BusUpdate& run, int index, bool firstSweep) {
    if (newerBoardUnlocked(run) && !run.reopenLink()) {
        run.sink.ask(openFailureMessage(run.link), messageCaption, AskButtons::Ok);
        return DeviceOutcome::EndProcedure;
    }
    const auto information = run.read(keypadInformationAddress, keypadInformationLength, index);
    if (!information) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    const std::uint8_t kind = keypadKind(*information);
    const auto identity = run.read(DeviceRegister::identity, keypadIdentityLength, index);
    if (!identity) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }

    const KeypadModel model = keypadModel(kind, firstSweep);
    // Left before the memory check, which writes to the keypad.
    if (model == KeypadModel::NotUpdated)
        return DeviceOutcome::Skipped;
    if (needsMemoryCheck(model) && !passesMemoryCheck(run, index)) {
        run.boxForDevice(Msg::keypadNotUpdatable, index);
        return DeviceOutcome::Skipped;
    }
    const KeypadImages images = imagesFor(model, *identity);
    run.logForDevice(images.progressMessage, index);

    run.sink.pumpEvents();
    sleepMs(500);
    // One answer picks both the image here and the boot command below, so the two must stay
    // together.
    const bool newBoot = keypadHasNewBoot(*identity, kind);
    const FirmwareImage image =
        imageForBrand(newBoot ? *images.newBoot : *images.oldBoot, currentBrand.brandIndex);
    auto copy =
        buildImageCopy(run.spec.loader, image, images.range, std::span(identity->data(), keptIdentityLength));
    if (!copy) {
        run.box(Msg::commandsRefused);
        return DeviceOutcome::Skipped;
    }
    // The copy is moved into the load, so it must not be used after this.
    return loadDevice(run, index,
                      DeviceLoad{std::move(*copy), images.range.first,
                                 newBoot ? newBootCommand : oldBootCommand, *images.kernel});
}

} // namespace

// Two sweeps: first the keypads the panel marks as kind B, then the others.
BusOutcome updateKeypads(BusUpdate& run, DeviceBitmap selection) {
    const KeypadSweeps sweeps = keypadSweeps(selection, run.bitmaps.kindB);
    for (const auto& [sweep, firstSweep] : {std::pair{sweeps.first, true}, std::pair{sweeps.second, false}}) {
        for (int index = 0; index < run.spec.indexesVisited; ++index) {
            if (!hasDevice(sweep, index))
                continue;
            // Only EndProcedure stops the run; any other outcome goes on to the next keypad, and
            // Done is returned even when some were skipped.
            if (updateKeypad(run, index, firstSweep) == DeviceOutcome::EndProcedure)
                return BusOutcome::Failed;
        }
    }
    return BusOutcome::Done;
}
