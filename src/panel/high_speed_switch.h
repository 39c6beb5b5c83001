#pragma once

#include "app/progress_sink.h"

// What the "115200 bps" box of the debug page should show after a click.
enum class HighSpeedOutcome {
    Refused,         // the link is open: refusal shown, nothing changed (restore the box)
    PanelAnswered,   // the panel already talks at 115200: tick the box
    SwitchCommanded, // the panel was told to change to 115200 and answers at it; the link follows from now on
    SwitchNotTaken,  // the panel was told to change but does not answer at 115200: the link stays at 57600
    PortUnavailable, // the port could not be opened: message shown, speed unchanged
};

// The high-speed switch, on each click whatever the box's state: from now on
// the link runs at 115200 baud with 768-byte frames, once the panel has been
// heard at that speed. Uses panelLink() and makes `sink` its progress sink.
HighSpeedOutcome switchToHighSpeed(ProgressSink& sink, int portNumber);

// Shown, with caption message 71, when the link is already open.
inline constexpr const char* bitrateRefusalText =
    "Impossibile cambiare il bitrate: la seriale e' gia' aperta";
