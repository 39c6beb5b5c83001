#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

// The control panel's own firmware update, from the main window's panel
// button: checks, the identity block kept, the image flashed through the
// panel's boot loader, the programming data of an older release carried
// over, and the panel's default texts written. Over panelLink(), serial or
// LAN. Every outcome is reported through the sink; 0 when the update completed.
int PanelFirmwareUpdate(ProgressSink& sink, ProcedureContext& context);
