#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

#include <functional>
#include <string>

// The window's commands that find the panel: the COM port scan ("Search
// panel"), the brand search ("Rileva versione") and the brand conversion run
// of the brand buttons. Each opens and closes panelLink() itself and makes
// `sink` the link's progress sink.

// Tries COM 1 to 100 in turn and stops at the first that answers with a
// known model code: logs its "Found panel ..." line and writes the port into
// context.portNumber. Returns that port, or 0 after reporting message 191.
int scanPorts(ProgressSink& sink, ProcedureContext& context);

struct BrandSearchResult {
    bool found = false;
    int brandIndex = -1;   // the brand row the panel answered to
    std::string foundText; // for the version label, e.g. "Individuata centrale Brevano"
    std::string modelCode; // the 5 bytes read at the model code register
};

// On the port of context.portNumber, reads the model code under each brand's
// key in turn (one frame each) and leaves currentBrand at the brand that
// answered (row 2 when none did). Reports a port that cannot be opened and a
// search without answer by message box.
BrandSearchResult searchPanel(ProgressSink& sink, ProcedureContext& context);

// The update a brand button runs once the brand is settled.
using BrandProcedure = std::function<void(ProgressSink&, ProcedureContext&)>;

// Which kind of brand button: the panel's own firmware takes the chosen
// brand's images and brand code, a device update only its brand index.
enum class BrandRunTarget { PanelFirmware, Device };

// Finds the panel's brand, runs `procedure` with the chosen brand's images
// (or brand index) but the detected brand's link key, then makes the chosen
// brand current. Returns false, without running anything, when no panel answered.
bool runForBrand(ProgressSink& sink, ProcedureContext& context, int brandIndex, BrandRunTarget target,
                 const BrandProcedure& procedure);

// The text shown when the brand search finds no panel (fixed, not translated).
inline constexpr const char* noPanelFoundText = "Nessuna centrale individuata";
