#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

// The older network board's (TOLMLINK-A) own firmware update over TCP, to the
// host, greeting and port the address dialog left in lanLink(): query, the
// loader in 128-byte blocks, the switch-over, the firmware in 256-byte
// blocks, each acknowledged with the running sum of its phase.
void runOlderBoardUpdate(ProgressSink& sink, ProcedureContext& context);
