#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

// The power supply button: identifies the supply at bank 75 through its
// mailbox, stops the bus, writes the application of the image its model byte
// selects in 128-byte requests, lets it restart and closes with the five
// bytes at 0x1000; START on every end. Runs over panelLink().
void runPowerSupplyUpdate(ProgressSink& sink, ProcedureContext& context);
