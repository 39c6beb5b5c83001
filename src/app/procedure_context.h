#pragma once

#include <optional>
#include <string>

class DebugPageView;

// What a procedure reads from the window. The window fills it before each
// procedure starts and keeps the flags up to date while one runs.
struct ProcedureContext {
    int portNumber = 1;            // the serial port field, as a decimal number
    bool lanMode = false;          // the "Lan" check box
    bool clockCompensation = false; // the "Clock compensation" check box
    std::string clockCorrection = "-20"; // its field, as typed
    std::string serialNumber;      // the hidden serial number field
    int brandIndex = 0;            // the "Comandi" page's brand list, for its brand buttons
    int debugPortNumber = 1;       // the "Debug" page's serial line field, for the high-speed switch

    // Handed back to the window: the brand search's found text for the "Comandi"
    // page's version label (left as it is when empty).
    std::string foundBrandText;

    // The "Debug" page, for its read and write commands.
    DebugPageView* debugPage = nullptr;
    // The "Comandi" page's user code for the scenario read, and the scenario's
    // name it hands back for the "Scenario:" label (left as it is when none).
    std::string scenarioCode = "0001";
    std::optional<std::string> scenarioName;

    // The voice board update's run and stop flags (the voice button's stop question).
    bool voiceUpdateRunning = false;
    bool stopRequested = false;
};
