/*
 * Gives the update steps one way to report and one way to end. The stop variants funnel into one
 * another: the text is shown in a box, then the link is closed, then the procedure is ended. They
 * return false, so a step can return the result directly and its caller goes no further.
 */
#include "panel/panel_update_run.h"

#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "panel/panel_update_texts.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

void PanelUpdateRun::log(int message) {
    sink.log(MessageCatalogue::text(message));
}

void PanelUpdateRun::logPhase(int phase) {
    sink.log(MessageCatalogue::format(Msg::phase, std::to_string(phase) + "\n"));
}

void PanelUpdateRun::box(int message) {
    sink.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok);
}

Answer PanelUpdateRun::askYesNo(const std::string& text) {
    return sink.ask(text, MessageCatalogue::text(Msg::confirmCaption), AskButtons::YesNo);
}

bool PanelUpdateRun::stop(int message) {
    return stopWithText(MessageCatalogue::text(message), messageCaption);
}

bool PanelUpdateRun::stopWithText(const std::string& text, const std::string& caption) {
    sink.ask(text, caption, AskButtons::Ok);
    return stopSilently();
}

// The common end of all the stops. The link is closed before the sink is told that the procedure
// is over.
bool PanelUpdateRun::stopSilently() {
    link.close();
    sink.endProcedure();
    return false;
}

namespace {

// Unlike a plain stop, this also logs the text, so the warning outlasts the box. The log gets a
// single line break before the note, the box a blank line.
bool stopWithNote(PanelUpdateRun& run, const std::string& text, const std::string& caption,
                  const std::string& note) {
    run.sink.log(text + "\n" + note);
    return run.stopWithText(text + "\n\n" + note, caption);
}

} // namespace

bool PanelUpdateRun::stopInBootLoader(const std::string& text, const std::string& caption) {
    return stopWithNote(*this, text, caption, PanelUpdateText::leftInBootLoader());
}

bool PanelUpdateRun::stopPerhapsInBootLoader(const std::string& text, const std::string& caption) {
    return stopWithNote(*this, text, caption, PanelUpdateText::mayBeInBootLoader());
}
