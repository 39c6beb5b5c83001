/*
 * Builds in the shared firmware window what will be flashed. The brand's image for the model goes
 * in first, and the panel's own identity block, a second-language text on one model and the flash
 * ID code are laid over it. The identity block is read from the panel, edited in a local copy and
 * placed only once the user has agreed to go on.
 */
#include "images/brand_table.h"
#include "images/device_secrets.h"
#include "link/panel_link.h"
#include "panel/firmware_window.h"
#include "panel/identity_block.h"
#include "panel/panel_update_run.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"
#include "text/panel_texts.h"

#include <span>

namespace {

constexpr const char* invalidSerialFieldQuestion = "Il serial number scritto non e' valido, continuare?";
constexpr const char* serialNumberLabel = "Serial Number: ";
// At window offset 0x1D000, which leaves 0x3000 (12288) bytes for the text; a longer one is
// refused by placePlainBytes and stops the run.
constexpr std::uint32_t secondLanguageImageOffset = 0x21000;

// A view of the string's own bytes, not a copy: the string must outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Step 11: the serial number and clock correction the panel keeps, the bytes
// the update sets. False when the user declined to go on.
bool updateIdentityBlock(PanelUpdateRun& run, IdentityBlock::Bytes& block) {
    using namespace IdentityBlock;
    // Already repaired here, so keeping the panel's serial needs no further step.
    std::string serialNumber = repairedSerial(block);
    switch (serialFieldUse(run.context.serialNumber)) {
    case SerialField::KeepPanelSerial:
        break;
    case SerialField::UseField:
        serialNumber = run.context.serialNumber;
        break;
    case SerialField::AskUser:
        // After Yes the typed text is not used; the repaired panel serial stays.
        if (run.askYesNo(invalidSerialFieldQuestion) != Answer::Yes)
            return run.stopSilently();
        break;
    }
    setSerial(block, serialNumber);
    run.sink.log(serialNumberLabel + serialNumber + "\n");

    // Comes before the typed value, so that a field that does not parse still leaves a correction
    // within -100..100.
    setClockCorrection(block, correctedClock(clockCorrection(block)));
    if (run.context.clockCompensation) {
        if (const auto typed = parseClockCorrection(run.context.clockCorrection))
            setClockCorrection(block, *typed);
        else
            run.box(Msg::clockCorrectionNotValid);
    }
    markUpdated(block, currentBrand.brandCode);
    return true;
}

} // namespace

// Steps 10 to 13 (the boot kernel is taken when it is sent).
bool prepareFirmware(PanelUpdateRun& run) {
    run.logPhase(2);
    run.sink.pumpEvents();
    FirmwareWindow& window = firmwareWindow();
    // Overwrites the whole window, so it has to precede every placement below.
    fillFirmwareWindow(window, panelImage(currentBrand, run.model->modelIndex));

    IdentityBlock::Bytes block{};
    if (run.link.readBlock(block.data(), IdentityBlock::address, block.size(), 0, 0) != 0)
        return run.stop(Msg::panelReadError);
    if (!updateIdentityBlock(run, block))
        return false;
    // The block covers image offsets 0xFEA0..0xFED5, well inside the window, so the result needs
    // no test.
    placePlainBytes(window, IdentityBlock::address, block);

    // The 703 takes its second language inside the image.
    if (run.model->modelIndex == PanelModelIndex::model703 &&
        !placePlainBytes(window, secondLanguageImageOffset,
                         bytesOf(PanelTexts::admittedTexts(PanelLanguage::English))))
        return run.stop(Msg::programmingErrorNotUpdated);

    placeFlashIdCode(window, device_secrets::flashIdFamilyB);
    return true;
}
