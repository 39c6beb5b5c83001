#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "devices/peripheral_kind.h"

// The whole update of one bus device kind, from a button of the main window:
// panel checks, the kind's selection from the panel's bitmaps, STOP, each
// selected device, START. Everything the user needs is in the log and the
// message boxes. Runs on the user-interface thread over panelLink().
void runPeripheralUpdate(ProgressSink& sink, ProcedureContext& context, const PeripheralSpec& spec);
