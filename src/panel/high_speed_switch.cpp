#include "panel/high_speed_switch.h"

#include "link/frame_codec.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "panel/panel_info.h"
#include "text/message_catalogue.h"

#include <array>

namespace {
constexpr int errorCaptionMessage = 71;
constexpr int switchCommandRepeats = 4;
constexpr std::uint8_t probeAttempts = 2;
} // namespace

HighSpeedOutcome switchToHighSpeed(ProgressSink& sink, int portNumber) {
    PanelLink& link = panelLink();
    link.setProgressSink(&sink);
    if (link.isOpen()) {
        sink.ask(bitrateRefusalText, MessageCatalogue::text(errorCaptionMessage), AskButtons::Ok);
        return HighSpeedOutcome::Refused;
    }

    const bool wasHighSpeed = link.highSpeed();
    link.setHighSpeed(true);
    link.open(portNumber);
    link.setRetries(probeAttempts);
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    const bool answered =
        link.readBlock(code.data(), PanelRegister::modelCode, code.size(), registerBank, 0) == 0;
    link.close();
    if (answered)
        return HighSpeedOutcome::PanelAnswered;

    link.setHighSpeed(false);
    if (link.open(portNumber) != 0) {
        // Nothing was commanded: the link stays at the speed the panel had.
        link.setHighSpeed(wasHighSpeed);
        sink.ask(openFailureMessage(link), messageCaption, AskButtons::Ok);
        return HighSpeedOutcome::PortUnavailable;
    }
    // The panel changes speed after the command; later repeats may go unanswered.
    for (int i = 0; i < switchCommandRepeats; ++i)
        link.sendCommand(PanelRegister::highSpeed);
    link.setHighSpeed(true);
    link.close();
    return HighSpeedOutcome::SwitchCommanded;
}
