/*
 * Joins the catalogue's text and the link's own reason, with a blank line between them when there
 * is one.
 */
#include "link/open_failure_message.h"

#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

std::string openFailureMessage(const PanelLink& link) {
    std::string text = MessageCatalogue::text(Msg::unableToOpenPort);
    if (!link.openFailureText().empty())
        text += "\n\n" + link.openFailureText();
    return text;
}
