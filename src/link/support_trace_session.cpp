/*
 * Ties the program's one trace to the log: a failure text stays in the trace until it is closed,
 * so the end of each procedure can report it again.
 */
#include "link/support_trace_session.h"

#include "app/progress_sink.h"
#include "link/support_trace.h"
#include "text/program_texts.h"

void startSupportTrace(const std::string& path, ProgressSink& sink) {
    if (path.empty())
        return;
    if (!supportTrace().open(path))
        sink.log(ProgramText::supportTraceNotOpened(supportTrace().failureText()));
}

void endProcedureTrace(ProgressSink& sink) {
    if (supportTrace().isOn())
        supportTrace().flush();
    else if (!supportTrace().failureText().empty())
        sink.log(ProgramText::supportTraceNotOpened(supportTrace().failureText()));
}

void stopSupportTrace() {
    supportTrace().close();
}
