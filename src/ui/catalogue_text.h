#pragma once

#include "text/message_catalogue.h"

#include <wx/string.h>

// Message n of the current language as a label or caption.
inline wxString catalogueText(int n) {
    return wxString::FromUTF8(MessageCatalogue::text(n));
}
