#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"

// The modem button: updates the maker's modem on the COM port at 19200 baud
// or, when none answers there, a standard modem at 57600 baud after its
// text command. Serial only: in LAN mode it refuses before touching anything.
void runModemUpdate(ProgressSink& sink, ProcedureContext& context);

// The standard modem's programming-mode test on the open link.
enum class ProgrammingMode { Shown = 0, NeverAnswered = 1, OtherAnswer = 2 };
ProgrammingMode testProgrammingMode();
