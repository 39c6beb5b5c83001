#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

// Carries the release-5.1 programming data of a 701, 702 or 703 into a larger
// panel at release 5.1: reads the first panel, asks the user to connect the
// new one, converts up the model chain and writes the result into the new
// panel. Opens and closes panelLink() itself. 0 on success, 1 otherwise.
int ConvertPanelModels(ProgressSink& sink, ProcedureContext& context);
