#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

#include <wx/defs.h>

#include <functional>
#include <span>

// A procedure of the core: reports through the sink, reads the window's
// values from the context, returns 0 for success.
using Procedure = std::function<int(ProgressSink&, ProcedureContext&)>;

// The procedure a control of the main window starts. An empty procedure is
// one that is not in this build yet: its control only says so in the log.
struct ProcedureEntry {
    wxWindowID controlId;
    Procedure run;
};

// Every control that starts a procedure, in one place: plug a procedure in here.
std::span<const ProcedureEntry> procedureTable();

// The entry of a control, or nullptr when the control starts no procedure.
const ProcedureEntry* findProcedure(wxWindowID controlId);
