#pragma once

#include <string>

// The numbered user-visible texts in Italian (0), English (1) and Hungarian (2).
// Texts are UTF-8 and may hold printf placeholders (%d, %s, ...).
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

// Message n with its printf placeholders filled in.
std::string format(int n, ...);

} // namespace MessageCatalogue
