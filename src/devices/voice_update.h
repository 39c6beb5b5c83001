#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

// The voice button: brings the voice board to release 5.00, carrying the
// installer's own recordings over from an older release or formatting the
// board with the reference set. The context's stop request, set by the
// voice button while this runs, ends it at the next message.
void runVoiceUpdate(ProgressSink& sink, ProcedureContext& context);
