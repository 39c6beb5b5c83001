#pragma once

#include "app/progress_sink.h"
#include "devices/image_copy.h"
#include "images/firmware_image.h"

#include <cstdint>

class PanelLink;

// One modem update's run: what it reports to and the link it owns.
struct ModemRun {
    ProgressSink& sink;
    PanelLink& link;

    // A message box with catalogue message n, caption "Message".
    void box(int message);
    void log(int message);
    // Message 155 "Phase %s" with the phase number and a line break.
    void phase(int number);
    // Closes the link and unlocks the buttons.
    void end();
};

// What a modem gets after its update-mode command: the first 1536 bytes of
// the kernel, and the application region of the working copy.
struct ModemFirmware {
    const FirmwareImage& kernel;
    const ImageCopy& application;
};

// From the update-mode command to the end packet, then the success texts;
// every end closes the link and unlocks the buttons. The link must be open
// on the serial port with the modem answering.
void loadModem(ModemRun& run, const ModemFirmware& firmware);
