#pragma once

#include "text/message_format.h"

#include <string>
#include <string_view>

// The numbered user-visible texts in Italian (0), English (1) and Hungarian (2).
// Texts are UTF-8 and may hold printf placeholders (%d, %s, ...). The tables
// are read once, on first use, from the files of src/text/messages/ that are
// built into the program.
namespace MessageCatalogue {

enum Language { Italian = 0, English = 1, Hungarian = 2 };

// Makes the table of the language index current; any index but 0..2 selects Italian.
void select(int languageIndex);
Language current();

// Message n of the current table. A number the table does not hold falls
// back to the English text of that number (Hungarian stops at 191); a number
// outside every table gives an empty text.
const std::string& text(int n);
const std::string& text(Language language, int n);

// Number of texts the language's own table holds (221, 221, 192).
int count(Language language);

// The language's message file as built into the program, before parsing.
std::string_view embeddedFile(Language language);

// Message n with its printf placeholders filled in from the values, in order
// (numbers, C strings or std::string). Placeholders and values that do not
// match never read past the values given (see fillPlaceholders).
template <typename... Values> std::string format(int n, const Values&... values) {
    return fillPlaceholders(text(n), {FormatArgument(values)...});
}

} // namespace MessageCatalogue
