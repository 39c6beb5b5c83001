/*
 * Gives a voice board run its boxes and log lines, and signals its end to the panel. A stop and a
 * success send the same command, so the link must still be open when either is reported.
 */
#include "devices/voice_run.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

namespace {

// Two zero bytes here tell the panel that the voice board has been written.
constexpr std::uint16_t voiceDoneRegister = 0x4005;

} // namespace

void VoiceRun::box(int message) {
    sink.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok);
}

void VoiceRun::log(int message) {
    sink.log(MessageCatalogue::text(message));
}

void VoiceRun::logFor(int message, int number) {
    sink.log(MessageCatalogue::format(message, number));
}

VoiceLog VoiceRun::logger() {
    // The returned function holds `this`, so it must not outlive the run.
    return [this](const std::string& text) { sink.log(text); };
}

bool VoiceRun::stopRequested() {
    if (!context.stopRequested)
        return false;
    // The request is not cleared here, so a further call would send the command again.
    link.sendCommand(voiceDoneRegister);
    return true;
}

void VoiceRun::reportSuccess() {
    link.sendCommand(voiceDoneRegister);
    log(Msg::updateCompletedLine);
    box(Msg::updateCompleted);
}
