#pragma once

#include <string>

class ProgressSink;

// The support trace over the program's run: started once the window can
// show why it could not be, its lines in the file at the end of every
// procedure and at exit.

// Starts the program's support trace in `path` (none when empty). A file that
// cannot be opened is said in the log, and the program works on without trace.
void startSupportTrace(const std::string& path, ProgressSink& sink);
// After a procedure: its lines go to the file; a trace that could not be
// opened is said again in the procedure's log, which the procedure cleared.
void endProcedureTrace(ProgressSink& sink);
// At exit: the last lines go to the file and it is closed.
void stopSupportTrace();
