#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

// The save and restore of the panel's user codes and keys in the memory of
// its voice board (bank 254), which keeps them over a firmware update or a
// reset of the panel's programming data. Each opens and closes panelLink()
// itself and reports through the sink. 0 on success, 1 otherwise.
int SaveCodesAndKeys(ProgressSink& sink, ProcedureContext& context);
int RestoreCodesAndKeys(ProgressSink& sink, ProcedureContext& context);
