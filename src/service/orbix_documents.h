#pragma once

class Desktop;
class ProgressSink;
struct ProcedureContext;

// The "Orbix" button: hands the user the touch-screen keypad's manual and its
// companion program. The files go to a private temporary directory: the
// manual is opened with the desktop's PDF viewer, then the companion program
// runs (a Windows program: through wine) with its pictures and texts beside
// it; every file is removed afterwards, also when something failed. Without a
// PDF viewer the manual is copied to the working directory instead and the
// log says where. 0 when everything ran.
int handOutOrbixDocuments(ProgressSink& sink, Desktop& desktop);
// The same with the system's desktop, as a procedure of the window.
int handOutOrbixDocuments(ProgressSink& sink, ProcedureContext& context);
