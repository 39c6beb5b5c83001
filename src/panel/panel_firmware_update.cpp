/*
 * Runs the update as a chain of steps, each reporting its own failure, so that the entry point
 * merely stops at the first one that fails. PanelUpdateRun carries the state between them:
 * identifyModel fills in the model, readRelease the release, and checkPanel notes in dataConverted
 * that old data wait to be written back. The order is fixed by this: later steps use the model
 * without testing it, and the old data have to be read while the old firmware still runs.
 */
#include "panel/panel_firmware_update.h"

#include "app/clock.h"
#include "images/brand_table.h"
#include "images/catalogue.h"
#include "link/open_failure_message.h"
#include "link/placeholder_guard.h"
#include "panel/legacy_updater.h"
#include "panel/panel_info.h"
#include "panel/panel_update_run.h"
#include "panel/panel_update_texts.h"
#include "panel/programming_data.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr int startGaugeRange = 1500;
constexpr std::uint16_t capacityCheckAddress = 0x1000;
constexpr std::string_view capacityCheckText = "verifica 128k";
constexpr std::uint32_t voiceReleaseAddress = 0x41FFF0;
constexpr std::uint32_t voiceReleaseLength = 16;
constexpr std::uint8_t voiceBoardBank = 254;
constexpr std::string_view compatibleVoiceRelease = "5.0";
constexpr std::string_view currentRelease = "5.1";
constexpr unsigned pauseBeforeTextsMs = 500;
constexpr std::uint16_t finalCommandRegister = 0x4005;

// The length decides where the text ends, because the registers hold plain characters without a
// terminator.
std::string textOf(const std::uint8_t* bytes, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Step 3: the model code and the model's parameters.
bool identifyModel(PanelUpdateRun& run) {
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    if (run.link.readBlock(code.data(), PanelRegister::modelCode, code.size(), 0, 0) != 0)
        return run.stop(Msg::deviceDisconnected);
    // An unknown code gives null. The steps after this one dereference run.model freely, so
    // nothing may go on without it.
    run.model = panelModelParameters(textOf(code.data(), code.size()));
    if (!run.model)
        return run.stop(Msg::wrongPanelType);
    run.log(run.model->foundMessage);
    return true;
}

// Step 4, and the releases that have no layout refused before anything is read.
bool readRelease(PanelUpdateRun& run) {
    std::array<std::uint8_t, PanelRegister::releaseLength> release{};
    if (run.link.readBlock(release.data(), PanelRegister::release, release.size(), 0, 0) != 0)
        return run.stop(Msg::deviceDisconnected);
    run.release = textOf(release.data(), release.size());
    if (!releaseOf(run.release))
        return run.stopWithText(PanelUpdateText::unknownRelease(run.release), messageCaption);
    // "1.0" is a known release and passes the test above, but the 701 has no layout for it, so
    // this pair is refused on its own.
    if (run.release == "1.0" && run.model->modelIndex == PanelModelIndex::model701)
        return run.stopWithText(PanelUpdateText::release10On701(), messageCaption);
    return true;
}

// Only status 0, the bit read as clear, calls for the test. A 702 with "1.0" and status 0 is
// tested; a 704, or a panel already on "5.1", is not. Status 2, a failed read, skips it too, and
// checkPanelState then asks for the status again and stops if that fails.
bool needsCapacityCheck(const PanelUpdateRun& run, int largeMemoryStatus) {
    constexpr std::array<std::string_view, 3> exemptReleases{"5.1", "3.0", "4.0"};
    for (std::string_view exempt : exemptReleases)
        if (run.release == exempt)
            return false;
    return largeMemoryStatus == 0 && run.model->modelIndex != PanelModelIndex::model704;
}

// The old hardware cannot take the current release: offer the legacy updater.
void offerLegacyUpdater(PanelUpdateRun& run) {
    if (run.askYesNo(MessageCatalogue::text(Msg::panelHardwareTakesOnly211BQuestion)) != Answer::Yes) {
        run.stopSilently();
        return;
    }
    // Gives up the connection before the other program starts, so that this process does not hold
    // the port while it runs.
    run.link.close();
    switch (runLegacyUpdater(run.sink)) {
    case LegacyUpdaterRun::Ran:
        break;
    case LegacyUpdaterRun::NoCompatibilityLayer:
        run.sink.ask(PanelUpdateText::legacyUpdaterNeedsWine(), messageCaption, AskButtons::Ok);
        break;
    case LegacyUpdaterRun::NotWritten:
        run.sink.ask(PanelUpdateText::legacyUpdaterNotWritten(), messageCaption, AskButtons::Ok);
        break;
    }
    // Reached after all three results: the update ends here even when the legacy program ran, and
    // passesCapacityCheck returns false to stop the chain.
    run.sink.endProcedure();
}

// Step 5: does the panel keep what is written at 0x1000? Only then can it hold the current release.
bool passesCapacityCheck(PanelUpdateRun& run) {
    const auto* text = reinterpret_cast<const std::uint8_t*>(capacityCheckText.data());
    // A failed write is a link error and stops the update; it says nothing about the memory, so
    // the legacy updater is not offered for it.
    if (run.link.writeBlock(text, capacityCheckAddress, capacityCheckText.size(), 0, 0) != 0)
        return run.stop(Msg::writingError);
    std::array<std::uint8_t, capacityCheckText.size()> readBack{};
    // A failed read and a differing text count alike as memory that did not keep the 13
    // characters.
    if (run.link.readBlock(readBack.data(), capacityCheckAddress, readBack.size(), 0, 0) == 0 &&
        textOf(readBack.data(), readBack.size()) == capacityCheckText)
        return true;
    offerLegacyUpdater(run);
    return false;
}

// Step 6: neither in programming mode nor armed.
bool checkPanelState(PanelUpdateRun& run) {
    PanelInfo info(run.link);
    const std::array<std::pair<int, int>, 2> tests{
        {{StatusTest::programmingMode, Msg::panelInProgrammingMode},
         {StatusTest::partitionArmed, Msg::partitionsArmed}}};
    for (const auto& [test, refusal] : tests) {
        const int status = info.status(test);
        // Both tests pass at 0. A 1 means the condition itself holds and picks its own message,
        // while a 2 means the status could not be read.
        if (status != 0)
            return run.stop(status == 1 ? refusal : Msg::deviceDisconnected);
    }
    return true;
}

// Step 8: a voice board of another release only earns a warning.
bool checkVoiceBoard(PanelUpdateRun& run, PanelInfo& info) {
    // A 0 means that bit 7 is set, and the voice board is not asked. Both 1 and 2 go on to the
    // read, whose failure stops the update.
    if (info.status(StatusTest::byte1Bit7Clear) == 0)
        return true;
    std::array<std::uint8_t, voiceReleaseLength> release{};
    if (run.link.readBlock(release.data(), voiceReleaseAddress, release.size(), voiceBoardBank, 0) != 0)
        return run.stop(Msg::voiceReleaseReadError);
    // Only the first three of the 16 characters are compared, so whatever follows "5.0" makes no
    // difference.
    if (textOf(release.data(), compatibleVoiceRelease.size()) != compatibleVoiceRelease)
        run.box(Msg::voiceBoardIncompatible);
    return true;
}

// Steps 3 to 9.
bool checkPanel(PanelUpdateRun& run) {
    if (!identifyModel(run) || !readRelease(run))
        return false;
    PanelInfo info(run.link);
    // Read before the capacity test, since its result decides whether the panel is written to at
    // 0x1000 at all.
    const int largeMemory = info.status(StatusTest::byte0Bit3Set);
    if (needsCapacityCheck(run, largeMemory) && !passesCapacityCheck(run))
        return false;
    if (!checkPanelState(run))
        return false;
    run.logPhase(1);
    if (!checkVoiceBoard(run, info))
        return false;
    // Comes last among the checks, so a refused panel does not cost a full reading. The converted
    // data are held back until waitForNewFirmware writes them; a panel already on "5.1" skips
    // both.
    if (run.release != currentRelease) {
        if (convertToRelease51(run.sink, run.model->modelIndex, run.release) != 0)
            return run.stop(Msg::readingError);
        run.dataConverted = true;
    }
    return true;
}

// Steps 20 to 22: the panel restarts into the new firmware.
bool waitForNewFirmware(PanelUpdateRun& run) {
    run.log(Msg::waitingForPanelResetLine);
    run.sink.pumpEvents();
    // The wait depends on the model and has to pass before the first write, as a panel that is
    // still restarting cannot answer.
    sleepMs(run.model->resetWaitMs);
    if (run.dataConverted && writeProgramming(run.sink, run.model->modelIndex) != 0)
        return run.stop(Msg::writingError);
    sleepMs(pauseBeforeTextsMs);
    // The panel now runs a release for which PanelInfo::identify would set this flag; it is set
    // here without reading the release again.
    run.link.setReleaseFlag();
    return true;
}

void finish(PanelUpdateRun& run) {
    // Needs the open link, hence before the close. Its result is not examined: the firmware and
    // the texts are already in place.
    run.link.sendCommand(finalCommandRegister);
    run.link.close();
    run.sink.endProcedure();
    run.log(Msg::updateCompletedLine);
    run.box(Msg::updateCompleted);
}

} // namespace

int PanelFirmwareUpdate(ProgressSink& sink, ProcedureContext& context) {
    PanelLink& link = panelLink();
    PanelUpdateRun run{sink, context, link, nullptr, {}, false};

    sink.clearLog();
    // The model is not known before the panel answers: every model's image is checked.
    const FirmwareImage imagesSent[] = {panelImage(currentBrand, 0), panelImage(currentBrand, 1),
                                        panelImage(currentBrand, 2), panelImage(currentBrand, 3), BootImage};
    // Asked before the link is opened, so a refusal leaves the panel untouched.
    if (!firmwareMayBeSent(sink, imagesSent, panelLinkTarget(link, context.portNumber)))
        return 1;
    // panelLink() is shared, so the frame size is set anew here, whatever an earlier procedure
    // chose.
    link.set128ByteFrames(false);
    sink.showGauge(startGaugeRange);
    link.setProgressSink(&sink);
    if (link.open(context.portNumber) != 0) {
        sink.ask(openFailureMessage(link), messageCaption, AskButtons::Ok);
        return 1;
    }
    // The returns above come before this call, so they have no running procedure to end.
    sink.beginProcedure();

    // The || stops at the first step that fails, and the steps after it do not run. Their order
    // must stay: checks, preparation, flash, restart, and only then what the new firmware has to
    // receive.
    if (!checkPanel(run) || !prepareFirmware(run) || !transferFirmware(run) || !waitForNewFirmware(run) ||
        !writePanelTexts(run) || !writeFinishingRecords(run))
        return 1;
    finish(run);
    return 0;
}
