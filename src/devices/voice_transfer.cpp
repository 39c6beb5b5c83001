/*
 * Moves entries, message data and the marker between the board and the images. Each transfer is
 * handed as a callable to repeatUntilDone, which runs it until it returns 0 or the user gives up,
 * closing and reopening the link before each new try. Message data keep their board address as
 * their offset in the image buffer. After a false result the link may be closed.
 */
#include "app/clock.h"
#include "devices/voice_run.h"
#include "link/lan_link.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>

namespace {

constexpr unsigned pauseBeforeReopenMs = 200;

} // namespace

bool VoiceRun::readEntry(int message, VoiceEntry& entry) {
    std::array<std::uint8_t, VoiceMemory::entrySize> bytes{};
    const bool read = repeatUntilDone(message, [&] {
        return link.readBlock(bytes.data(), VoiceMemory::entryAddress(message), VoiceMemory::entrySize,
                              VoiceMemory::bank, 0);
    });
    // Decoded only after a successful read; otherwise the caller's entry keeps its former value.
    if (read)
        entry = entryFromBytes(bytes.data());
    return read;
}

bool VoiceRun::readData(int message, const VoiceEntry& entry, VoiceImage& into) {
    return repeatUntilDone(message, [&] {
        // The entry must have passed isCorrupted: its start and length are used unchecked on the
        // image buffer. A repeat transfers the whole message again.
        return link.readBlock(into.data() + entry.start, entry.start, entry.length(), VoiceMemory::bank, 0);
    });
}

bool VoiceRun::writeEntry(int message, const VoiceEntry& entry) {
    const auto bytes = entryBytes(entry);
    return repeatUntilDone(message, [&] {
        return link.writeBlock(bytes.data(), VoiceMemory::entryAddress(message), VoiceMemory::entrySize,
                               VoiceMemory::bank, 0);
    });
}

bool VoiceRun::writeData(int message, const VoiceEntry& entry, const VoiceImage& from) {
    return repeatUntilDone(message, [&] {
        return link.writeBlock(from.data() + entry.start, entry.start, entry.length(), VoiceMemory::bank, 0);
    });
}

bool VoiceRun::readMarker(int message, VoiceImage& into) {
    return repeatUntilDone(message, [&] {
        return link.readBlock(into.data() + VoiceMemory::markerAddress, VoiceMemory::markerAddress,
                              VoiceMemory::markerLength, VoiceMemory::bank, 0);
    });
}

bool VoiceRun::behindUnlockedBoard() const {
    // The LAN link is asked only in LAN mode, as the && stops before it otherwise.
    return link.lanMode() && lanLink().unlocked();
}

void VoiceRun::reopenLink() {
    link.close();
    link.open(context.portNumber);
}

bool VoiceRun::repeatUntilDone(int message, const std::function<int()>& transfer) {
    while (transfer() != 0) {
        const Answer retry = sink.ask(MessageCatalogue::format(Msg::voiceMessageRetryQuestion, message),
                                      MessageCatalogue::text(Msg::confirmCaption), AskButtons::YesNo);
        // The link is reopened only after a Yes; a No returns false without touching it.
        if (retry != Answer::Yes || !reopenAfterFailure())
            return false;
    }
    return true;
}

// Each round waits for the user's answer, so the loop ends when the user says so.
bool VoiceRun::reopenAfterFailure() {
    link.close();
    // The pause comes once, before the first attempt to open; later attempts are spaced by the
    // user's answers.
    sleepMs(pauseBeforeReopenMs);
    while (link.open(context.portNumber) != 0) {
        if (sink.ask(openFailureMessage(link), MessageCatalogue::text(Msg::confirmCaption),
                     AskButtons::YesNo) != Answer::Yes)
            return false;
    }
    return true;
}
