#include "link/open_failure_message.h"

#include "link/panel_link.h"
#include "text/message_catalogue.h"

namespace {
constexpr int unableToOpenPortMessage = 76;
}

std::string openFailureMessage(const PanelLink& link) {
    std::string text = MessageCatalogue::text(unableToOpenPortMessage);
    if (!link.openFailureText().empty())
        text += "\n\n" + link.openFailureText();
    return text;
}
