#include "devices/voice_run.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "text/message_ids.h"

namespace {

// The reference set's messages; 487-500 stay empty.
constexpr int lastReferenceMessage = 485;
// Behind an unlocked newer network board: a fresh connection before message 1, 21, 41, ...
constexpr int messagesPerConnection = 20;

bool writeDirectory(VoiceRun& run) {
    if (run.link.writeBlock(run.images->reference.data(), 0, VoiceMemory::directorySize, VoiceMemory::bank,
                            0) == 0)
        return true;
    run.box(Msg::voiceBoardCommunicationError);
    return false;
}

bool writeMarker(VoiceRun& run) {
    static constexpr std::uint8_t marker[VoiceMemory::markerLength] = {'5', '.', '0', '0'};
    if (run.link.writeBlock(marker, VoiceMemory::markerAddress, VoiceMemory::markerLength, VoiceMemory::bank,
                            0) == 0)
        return true;
    run.box(Msg::voiceBoardCommunicationError);
    return false;
}

// Every reference message at its own place; false when the run ends before the last.
bool writeMessages(VoiceRun& run) {
    const VoiceImage& reference = run.images->reference;
    for (int message = 1; message <= lastReferenceMessage; ++message) {
        run.sink.setGauge(message);
        if ((message - 1) % messagesPerConnection == 0 && run.behindUnlockedBoard())
            run.reopenLink();
        run.logFor(Msg::writingVoiceMessageLine, message);
        const VoiceEntry entry = reference.entry(message);
        if (!isCorrupted(entry) && !run.writeData(message, entry, reference))
            return false;
        run.sink.pumpEvents();
        if (run.stopRequested())
            return false;
    }
    return true;
}

} // namespace

void formatVoiceBoard(VoiceRun& run) {
    if (run.link.open(run.context.portNumber) != 0) {
        run.sink.ask(openFailureMessage(run.link), messageCaption, AskButtons::Ok);
        return;
    }
    // The format takes as long as the update it follows: the window stays locked.
    run.sink.beginProcedure();
    if (checkPanelAndBoard(run)) {
        run.sink.showGauge(VoiceMemory::messageCount);
        if (writeDirectory(run) && writeMessages(run) && writeMarker(run))
            run.reportSuccess();
    }
    run.link.close();
    run.sink.endProcedure();
    run.context.voiceUpdateRunning = false;
}
