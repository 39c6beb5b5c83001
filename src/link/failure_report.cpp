/*
 * Recognises the boxes about failed transfers by their text and words the link's last failed
 * exchange for support.
 */
#include "link/failure_report.h"

#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <optional>

namespace {

// The time tells two failures of the same frame apart; detail is not compared.
bool sameExchange(const TraceEntry& a, const TraceEntry& b) {
    return a.timeMs == b.timeMs && a.frame == b.frame && a.bank == b.bank && a.address == b.address &&
           a.length == b.length && a.result == b.result;
}

} // namespace

bool isCommunicationFailureText(const std::string& boxText) {
    for (int message :
         {Msg::readingError, Msg::writingError, Msg::deviceDisconnected, Msg::panelDisconnected})
        if (boxText == MessageCatalogue::text(message))
            return true;
    return false;
}

std::string failedExchangeLine(const PanelLink& link) {
    // Shared by all calls, whichever link they pass: asking twice about one failure gives the
    // line, then an empty string.
    static std::optional<TraceEntry> reported;
    const TraceEntry* failure = link.lastFailedExchange();
    if (!failure || (reported && sameExchange(*reported, *failure)))
        return {};
    reported = *failure;
    return "link: last failed exchange " + describe(*failure);
}
