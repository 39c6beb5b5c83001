/*
 * Serves numbered texts from three message files linked into the program. The first lookup parses
 * all three into tables that are not changed afterwards, which is why text can hand out
 * references. The selected language is the one piece of state that changes, and language values
 * pass through languageOf before they index a table.
 */
#include "text/message_catalogue.h"

#include "text/message_file.h"

#include <array>
#include <atomic>
#include <vector>

// The message files, built in by vesta_embed (src/text/library.cmake).
extern "C" {
extern const unsigned char vesta_messages_it_begin[], vesta_messages_it_end[];
extern const unsigned char vesta_messages_en_begin[], vesta_messages_en_end[];
extern const unsigned char vesta_messages_hu_begin[], vesta_messages_hu_end[];
}

namespace MessageCatalogue {
namespace {

using Table = std::vector<std::string>;

// The length is the distance between the two symbols. The view points into the program's own data
// and has no terminating zero.
std::string_view embedded(const unsigned char* begin, const unsigned char* end) {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

Language languageOf(int index) {
    return index == English ? English : index == Hungarian ? Hungarian : Italian;
}

// Indexed by Language. The tests check that every file is well-formed; here
// a damaged file still yields the texts it holds.
const std::array<Table, 3>& tables() {
    // A function-local static is initialised once, even with several threads calling. The order of
    // the entries must follow the values of Language.
    static const std::array<Table, 3> loaded = {
        parseMessageFile(embeddedFile(Italian)).texts,
        parseMessageFile(embeddedFile(English)).texts,
        parseMessageFile(embeddedFile(Hungarian)).texts,
    };
    return loaded;
}

// Atomic, so that one thread may select a language while another looks up texts.
std::atomic<Language> currentLanguage{Italian};

} // namespace

std::string_view embeddedFile(Language language) {
    switch (languageOf(language)) {
    case English:
        return embedded(vesta_messages_en_begin, vesta_messages_en_end);
    case Hungarian:
        return embedded(vesta_messages_hu_begin, vesta_messages_hu_end);
    case Italian:
        break;
    }
    return embedded(vesta_messages_it_begin, vesta_messages_it_end);
}

void select(int languageIndex) {
    currentLanguage = languageOf(languageIndex);
}

Language current() {
    return currentLanguage;
}

const std::string& text(int n) {
    return text(current(), n);
}

// English steps in only for numbers past the end of the own table: with 192 Hungarian texts, 200
// is looked up in English. A gap inside the own table gives its empty text instead.
const std::string& text(Language language, int n) {
    static const std::string none;
    // Must precede the casts, which would turn a negative number into a huge index.
    if (n < 0)
        return none;
    const Table& own = tables()[languageOf(language)];
    if (static_cast<std::size_t>(n) < own.size())
        return own[n];
    const Table& english = tables()[English];
    if (static_cast<std::size_t>(n) < english.size())
        return english[n];
    return none;
}

int count(Language language) {
    return static_cast<int>(tables()[languageOf(language)].size());
}

} // namespace MessageCatalogue
