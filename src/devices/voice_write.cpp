/*
 * Writes the flagged messages of the destination to the board in ascending order, each entry
 * before its data, and the release marker last. A run that stops or fails among the messages
 * therefore leaves the board's former marker in place, and the next update goes by that release.
 */
#include "devices/voice_run.h"
#include "link/panel_link.h"
#include "text/message_ids.h"

namespace {

// Behind an unlocked newer network board: a fresh connection before written message 1, 21, 41, ...
constexpr int messagesPerConnection = 20;

} // namespace

VoiceOutcome putVoiceMessages(VoiceRun& run) {
    run.log(Msg::writingVoiceMessagesLine);
    run.sink.setRange(VoiceMemory::messageCount);
    const VoiceImage& destination = run.images->destination;
    int written = 0;
    for (int message = 1; message <= VoiceMemory::messageCount; ++message) {
        if (!run.flags.isSet(message))
            continue;
        run.sink.setGauge(message);
        run.logFor(Msg::writingVoiceMessageLine, message);
        const VoiceEntry entry = destination.entry(message);
        // The board's own entry for such a message stays as it is, even though the message is
        // flagged.
        if (!entry.hasType())
            continue;
        if (isCorrupted(entry)) {
            run.logFor(Msg::voiceMessageCorruptedLine, message);
            continue;
        }
        // Skipped messages do not count, and the count goes up whether or not a fresh connection
        // is needed.
        if (written++ % messagesPerConnection == 0 && run.behindUnlockedBoard())
            run.reopenLink();
        run.sink.pumpEvents();
        // Checked before the entry goes out, so a stop does not fall between an entry and its
        // data.
        if (run.stopRequested())
            return VoiceOutcome::Stopped;
        if (!run.writeEntry(message, entry) || !run.writeData(message, entry, destination))
            return VoiceOutcome::Failed;
    }
    // Written without the retry question: one failure here ends the run.
    if (run.link.writeBlock(destination.data() + VoiceMemory::markerAddress, VoiceMemory::markerAddress,
                            VoiceMemory::markerLength, VoiceMemory::bank, 0) != 0) {
        run.box(Msg::voiceBoardCommunicationError);
        return VoiceOutcome::Failed;
    }
    return VoiceOutcome::Done;
}
