/*
 * Fills the source image from the board: for each listed number the entry first, then the data at
 * the addresses that entry names, and the release marker at the end. A stop request takes effect
 * after a message has been read whole.
 */
#include "devices/voice_run.h"

#include "text/message_ids.h"

VoiceOutcome readVoiceMessages(VoiceRun& run, const std::vector<int>& numbers) {
    run.log(Msg::readingVoiceMessagesLine);
    run.sink.setRange(static_cast<int>(numbers.size()));
    VoiceImage& source = run.images->source;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int message = numbers[i];
        run.sink.setGauge(static_cast<int>(i + 1));
        run.logFor(Msg::readingVoiceMessageLine, message);
        VoiceEntry entry;
        if (!run.readEntry(message, entry))
            return VoiceOutcome::Failed;
        if (!entry.hasType())
            continue;
        // This has to come before readData, which uses the entry's addresses as offsets into the
        // image buffer without checking them.
        if (isCorrupted(entry)) {
            run.logFor(Msg::voiceMessageCorruptedLine, message);
            continue;
        }
        source.setEntry(message, entry);
        if (!run.readData(message, entry, source))
            return VoiceOutcome::Failed;
        run.sink.pumpEvents();
        if (run.stopRequested())
            return VoiceOutcome::Stopped;
    }
    // The number only fills the retry question, should the marker fail to read.
    const int last = numbers.empty() ? 0 : numbers.back();
    return run.readMarker(last, source) ? VoiceOutcome::Done : VoiceOutcome::Failed;
}
