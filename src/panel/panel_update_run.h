#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "panel/panel_model_parameters.h"

#include <string>

class PanelLink;

// One run of the panel firmware update: where it reports, the link it owns,
// and what it has learnt of the panel so far. The helpers speak the
// catalogue's words; each "stop" ends the run (box, close, end of procedure).
struct PanelUpdateRun {
    ProgressSink& sink;
    ProcedureContext& context;
    PanelLink& link;
    const PanelModelParameters* model = nullptr;
    std::string release;
    bool dataConverted = false;

    void log(int message);
    void logPhase(int phase);
    // A box with catalogue message n, caption "Message".
    void box(int message);
    Answer askYesNo(const std::string& text);

    // Box, close the link, end the procedure. Always false, for `return run.stop(...)`.
    bool stop(int message);
    bool stopWithText(const std::string& text, const std::string& caption);
    // Close the link and end the procedure without a box.
    bool stopSilently();
    // A stop once the panel has left its application: log and box also say
    // that the panel waits in its boot loader.
    bool stopInBootLoader(const std::string& text, const std::string& caption);
    // The same when the panel may or may not have left its application.
    bool stopPerhapsInBootLoader(const std::string& text, const std::string& caption);
};

// The steps after the checks, each reporting its own failure (a false result
// means the run has been stopped).
bool prepareFirmware(PanelUpdateRun& run);       // image window, identity block, texts, ID code
bool transferFirmware(PanelUpdateRun& run);      // update mode, kernel, flash, end packet
bool writePanelTexts(PanelUpdateRun& run);       // languages, object names, event names
bool writeFinishingRecords(PanelUpdateRun& run); // user-code options, icon headers
