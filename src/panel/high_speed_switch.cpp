#include "panel/high_speed_switch.h"

#include "link/frame_codec.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "panel/panel_info.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"
#include "text/program_texts.h"

#include <array>

namespace {
constexpr int switchCommandRepeats = 4;
constexpr std::uint8_t probeAttempts = 2;

// Opens at the link's speed, reads the model code with few attempts, closes.
bool panelAnswersAtCurrentSpeed(PanelLink& link, int portNumber) {
    if (link.open(portNumber) != 0)
        return false;
    link.setRetries(probeAttempts);
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    const bool answered =
        link.readBlock(code.data(), PanelRegister::modelCode, code.size(), registerBank, 0) == 0;
    link.close();
    return answered;
}

} // namespace

HighSpeedOutcome switchToHighSpeed(ProgressSink& sink, int portNumber) {
    PanelLink& link = panelLink();
    link.setProgressSink(&sink);
    if (link.isOpen()) {
        sink.ask(bitrateRefusalText, MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
        return HighSpeedOutcome::Refused;
    }

    const bool wasHighSpeed = link.highSpeed();
    link.setHighSpeed(true);
    if (panelAnswersAtCurrentSpeed(link, portNumber))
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
    link.close();

    // Only a panel that answers at 115200 has changed speed.
    link.setHighSpeed(true);
    if (panelAnswersAtCurrentSpeed(link, portNumber))
        return HighSpeedOutcome::SwitchCommanded;
    link.setHighSpeed(false);
    if (link.open(portNumber) == 0)
        link.close();
    sink.ask(ProgramText::highSpeedNotTaken(), MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
    return HighSpeedOutcome::SwitchNotTaken;
}
