/*
 * Takes a voice board from its present release to 5.00: reads the marker, converts the board's
 * messages in memory and then writes the flagged ones back. An older release passes through each
 * later step in turn, so 2.0 takes the 3.00, 4.00 and 5.00 steps and 4.0 only the last. Between
 * steps the destination is copied to the source, which feeds the next renumbering. A format chosen
 * on the way is handed back as the next step and starts only once the link is closed.
 */
#include "devices/voice_update.h"

#include "devices/voice_run.h"
#include "devices/voice_tables.h"
#include "images/catalogue.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "link/placeholder_guard.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace {

enum class NextStep { End, Format };

bool yes(VoiceRun& run, int message) {
    return run.sink.ask(MessageCatalogue::text(message), messageCaption, AskButtons::YesNo) == Answer::Yes;
}

// The marker as the log can show it when it is no text.
std::string markerInHex(const std::array<std::uint8_t, VoiceMemory::markerReadLength>& marker) {
    std::string text = "Voice board release marker:";
    // Room for exactly a space, two hex digits and the terminating zero.
    char byte[4];
    for (std::size_t i = 0; i < VoiceMemory::markerLength; ++i) {
        std::snprintf(byte, sizeof byte, " %02X", marker[i]);
        text += byte;
    }
    return text + "\n";
}

// The board's release: the marker's first three characters. A marker that
// is no text names no release the update knows.
std::optional<std::string> readRelease(VoiceRun& run) {
    std::array<std::uint8_t, VoiceMemory::markerReadLength> marker{};
    if (run.link.readBlock(marker.data(), VoiceMemory::markerAddress, marker.size(), VoiceMemory::bank, 0) !=
        0) {
        run.box(Msg::voiceBoardCommunicationError);
        return std::nullopt;
    }
    // Three characters leave out the last digit: "5.00" and "5.01" both give "5.0".
    const auto release = std::span(marker).first(3);
    if (std::all_of(release.begin(), release.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
        return std::string(release.begin(), release.end());
    run.sink.log(markerInHex(marker));
    // Unlike nullopt this does not end the run: the user still gets the questions, and
    // convertByRelease then takes the board for an old layout.
    return std::string();
}

VoiceOutcome fromOldLayout(VoiceRun& run) {
    // A No counts as Failed, which updateBoard treats like a stop: the run ends before any message
    // is written.
    if (!yes(run, Msg::severalMinutesQuestion))
        return VoiceOutcome::Failed;
    VoiceImages& images = *run.images;
    // Reading skips messages that have no type or are corrupted and leaves their source entries
    // alone, so those must start out zeroed.
    images.source.clear();
    const VoiceOutcome read = readVoiceMessages(run, oldNumbersOf(VoiceMaps::oldLayout()));
    if (read != VoiceOutcome::Done)
        return read;
    const VoiceLog log = run.logger();
    convertFromOldLayout(images.source, images.reference, images.work, images.destination, run.flags, log);
    // The next step looks up its old numbers in the source while it fills the destination, so it
    // needs the result so far as a separate copy.
    images.source = images.destination;
    applyRelease300Step(images.destination, images.source, images.reference, run.flags, log);
    images.source = images.destination;
    applyRelease400Step(images.destination, images.source, images.reference, run.flags, log);
    applyRelease500Step(images.destination, images.reference, run.flags, log);
    return VoiceOutcome::Done;
}

// The destination: the board's messages in the 5.00 layout, flagged where they differ.
VoiceOutcome convertByRelease(VoiceRun& run, const std::string& release) {
    VoiceImages& images = *run.images;
    // Messages that no step changes keep the reference's entries and data; they go to the board
    // only if flagged.
    images.destination = images.reference;
    const VoiceLog log = run.logger();
    // This step takes nothing from a source image, so no message is read from the board.
    if (release == "4.0") {
        applyRelease500Step(images.destination, images.reference, run.flags, log);
        return VoiceOutcome::Done;
    }
    if (release == "3.0") {
        const VoiceOutcome read = readVoiceMessages(run, oldNumbersOf(VoiceMaps::release400()));
        if (read != VoiceOutcome::Done)
            return read;
        applyRelease400Step(images.destination, images.source, images.reference, run.flags, log);
        applyRelease500Step(images.destination, images.reference, run.flags, log);
        return VoiceOutcome::Done;
    }
    if (release == "2.0") {
        const VoiceOutcome read = readVoiceMessages(run, oldNumbersOf(VoiceMaps::release300()));
        if (read != VoiceOutcome::Done)
            return read;
        applyRelease300Step(images.destination, images.source, images.reference, run.flags, log);
        images.source = images.destination;
        // The 3.00 result now lives in the source, so the destination can start over from the
        // reference. The flags set by the first step are not reset here.
        images.destination = images.reference;
        applyRelease400Step(images.destination, images.source, images.reference, run.flags, log);
        applyRelease500Step(images.destination, images.reference, run.flags, log);
        return VoiceOutcome::Done;
    }
    // Every other marker ends up here, not only those of known old releases; "5.0" was already
    // dealt with in updateBoard.
    return fromOldLayout(run);
}

NextStep updateBoard(VoiceRun& run) {
    if (!checkPanelAndBoard(run))
        return NextStep::End;
    const std::optional<std::string> release = readRelease(run);
    if (!release)
        return NextStep::End;
    // A board already at 5.0 is never converted; a format is all it is offered.
    if (*release == "5.0")
        return yes(run, Msg::voiceBoardStill500Question) ? NextStep::Format : NextStep::End;
    if (!yes(run, Msg::updateVoiceMessagesQuestion))
        return yes(run, Msg::formatVoiceBoardQuestion) ? NextStep::Format : NextStep::End;

    if (convertByRelease(run, *release) != VoiceOutcome::Done)
        return NextStep::End;
    // The flag is looked at once more because a stop request may arrive after the last check
    // inside putVoiceMessages; success is then not reported.
    if (putVoiceMessages(run) != VoiceOutcome::Done || run.context.stopRequested)
        return NextStep::End;
    run.reportSuccess();
    return NextStep::End;
}

} // namespace

void runVoiceUpdate(ProgressSink& sink, ProcedureContext& context) {
    PanelLink& link = panelLink();
    VoiceRun run{sink, context, link, std::make_unique<VoiceImages>(), {}};

    sink.clearLog();
    const FirmwareImage imagesSent[] = {VoiceReferenceSet};
    if (!firmwareMayBeSent(sink, imagesSent, panelLinkTarget(link, context.portNumber)))
        return;
    sink.showGauge(VoiceMemory::messageCount);
    link.setProgressSink(&sink);
    if (link.open(context.portNumber) != 0) {
        sink.ask(openFailureMessage(link), messageCaption, AskButtons::Ok);
        return;
    }
    // A request left over from an earlier run would otherwise end this one at its first message.
    context.stopRequested = false;
    sink.beginProcedure();

    const NextStep next = updateBoard(run);
    link.close();
    sink.endProcedure();
    context.voiceUpdateRunning = false;
    // formatVoiceBoard opens the link itself and repeats the panel and board checks, so the close
    // above has to come first.
    if (next == NextStep::Format)
        formatVoiceBoard(run);
}
