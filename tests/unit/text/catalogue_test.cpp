/*
 * Checks the message tables of the three languages and the lookups built on them. The first tests
 * parse the embedded language files and read texts by explicit language and number, so the
 * selected language plays no part in them. The later tests go through select, current, the
 * one-argument text and format, which share one current language; they run under a fixture that
 * sets it back. English serves as the reference: translations are compared with it, and Hungarian
 * borrows its texts where its own table ends.
 */
#include "text/message_catalogue.h"
#include "text/message_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace MessageCatalogue;

constexpr Language allLanguages[] = {Italian, English, Hungarian};

// Restores the start-up language after each test that selects another.
class CatalogueTest : public testing::Test {
  protected:
    // TearDown also runs after a fatal assertion, so a failed test cannot leave its language
    // behind for the next one, which may expect Italian at the start.
    void TearDown() override { select(Italian); }
};

TEST(CatalogueFiles, EveryLanguageFileIsWellFormedWithEachNumberExactlyOnce) {
    for (Language language : allLanguages) {
        MessageFile file = parseMessageFile(embeddedFile(language));
        // Comparing with an empty vector instead of testing empty() makes a failure print the
        // parser's error strings.
        EXPECT_EQ(file.errors, std::vector<std::string>()) << "language " << language;
        EXPECT_EQ(static_cast<int>(file.texts.size()), count(language)) << "language " << language;
    }
}

// Numbers start at 0, so 221 texts are 0 to 220, and the 192 Hungarian ones end at 191. The
// fallback and out-of-range tests below use these limits.
TEST(CatalogueFiles, TablesHoldTheirNumberOfTexts) {
    EXPECT_EQ(count(Italian), 221);
    EXPECT_EQ(count(English), 221);
    EXPECT_EQ(count(Hungarian), 192);
}

TEST(CatalogueFiles, QuotedRowsInAllThreeLanguages) {
    struct Row {
        int n;
        const char* italian;
        const char* english;
        const char* hungarian;
    };
    const Row rows[] = {
        {0, "Riconosciuta centrale Tessora 5 terminali\n", "Found panel Tessora 5 terminali\n",
         "Vestaline 701 panel észlelve\n"},
        {24, "La programmazione e' andata a buon fine\n", "Update completed successfully!\n",
         "A frissítés sikeresen megtörtént!\n"},
        {33, "Alcune aree risultano inserite, impossibile eseguire l'aggiornamento",
         "Partitions armed: unable to update", "Terület bekapcsolva: frissítés nem lehetséges"},
        {76, "Impossibile aprire la porta di comunicazione", "Unable to open communication port",
         "Nem lehet megnyitni a COM portot"},
        {129, "Centrale\nRev.5.11", "Control Panel\nRev.5.11", "Központ panel \n 5.10"},
        {142, "Aggiornamenti", "Updates", "Frissítések"},
        {190, "Cerca centrale", "Search panel", "Központ keresése"},
        {191, "Nessuna centrale individuata", "No panel identified", "Nem azonosítható központ"},
    };
    for (const Row& row : rows) {
        // text gives a std::string, so this compares characters, not pointers; spaces around a
        // break, as in Hungarian 129, count too.
        EXPECT_EQ(text(Italian, row.n), row.italian) << row.n;
        EXPECT_EQ(text(English, row.n), row.english) << row.n;
        EXPECT_EQ(text(Hungarian, row.n), row.hungarian) << row.n;
    }
}

// Texts whose escapes or spaces are easy to get wrong in the English file.
TEST(CatalogueFiles, EnglishTextsKeepTheirBreaksPlaceholdersAndSpaces) {
    struct Row {
        int n;
        const char* english;
    };
    const Row rows[] = {
        {42, "\nATTENTION: destination voice message %d is corrupted\n"},
        {74, "Before proceed to update\nany part of Corvane system, please\nread the procedure manual "
             "carefully."},
        {97, "ATTENTION: fatal error during firmware update at address 0x%x"},
        {117, "'%s' file not found. Unable to proceed"},
        {128, "Tessora system - Update to version 5.11"},
        {158, "Phase %s//%s"},
        {201, "Command error; the net card could take some minutes (max. 10) for its restoring"},
        {212, "Firmware programming error Retry?\n\nIf you answer Yes please be sure that Arvelo is not "
              "connected\nto the panel and that the connection cable is connected\n\nIf you answer No the "
              "device could be damaged"},
        {213, "Reconnection attempt: %d of %d\n"},
        {215, "Module firmware release: "},
        {220, "TOLMLINK-B (Rev. 5.10 or upper)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(text(English, row.n), row.english) << row.n;
}

TEST(CatalogueFiles, DescribedQuestionAndNoteAreWrittenOutInEveryLanguage) {
    for (Language language : allLanguages) {
        // std::count needs both iterators from one string, so these calls rely on text returning
        // the same stored object each time. The limits are minimums, which lets a translation wrap
        // into more lines.
        EXPECT_GE(std::count(text(language, 98).begin(), text(language, 98).end(), '\n'), 3) << language;
        EXPECT_GE(std::count(text(language, 169).begin(), text(language, 169).end(), '\n'), 10) << language;
        EXPECT_NE(text(language, 169).find("5.11"), std::string::npos) << language;
    }
}

// The placeholders of a message, in order: what the program fills them with.
std::string placeholdersOf(const std::string& text) {
    std::string found;
    // Writing i + 1 < size() rather than i < size() - 1 keeps an empty text from wrapping round to
    // a huge bound.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // The search ends at the conversion letter, so flags and widths stay in the placeholder:
        // "Phase %s//%s" gives "%s %s ". A percent sign also ends it, which makes "%%" one item.
        std::size_t end = text.find_first_of("diouxXcsfFeEgGaA%", i + 1);
        found += text.substr(i, end == std::string::npos ? std::string::npos : end + 1 - i) + " ";
        // Resuming at the end character keeps the second sign of "%%" from starting another
        // placeholder. Without an end character the rest of the text was taken and the loop stops.
        i = end == std::string::npos ? text.size() : end;
    }
    return found;
}

bool endsWithLineBreak(const std::string& text) {
    return !text.empty() && text.back() == '\n';
}

TEST(CatalogueFiles, TranslationsKeepThePlaceholdersAndLogLineEndingsOfEnglish) {
    for (Language language : {Italian, Hungarian}) {
        // The bound is the language's own count, so Hungarian is compared up to 191 and its
        // borrowed English texts are left out.
        for (int n = 0; n < count(language); ++n) {
            const std::string& english = text(English, n);
            const std::string& translated = text(language, n);
            EXPECT_EQ(placeholdersOf(translated), placeholdersOf(english))
                << "language " << language << ", " << n;
            EXPECT_EQ(endsWithLineBreak(translated), endsWithLineBreak(english))
                << "language " << language << ", " << n;
            // A blank translation of a plain text such as "Updates" would pass both checks above,
            // having no placeholder and no final break either.
            EXPECT_EQ(translated.empty(), english.empty()) << "language " << language << ", " << n;
        }
    }
}

std::size_t charactersOf(std::string_view line) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "Frissítések" counts as
    // 11 characters although it takes 13 bytes.
    return std::count_if(line.begin(), line.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
}

// Update buttons are 120 x 40 in a bold font: a label is two short lines.
TEST(CatalogueFiles, ButtonLabelsAreTwoShortLines) {
    // Numbers 216 to 218 lie beyond the Hungarian table, so they pass only if lookup by explicit
    // language falls back to English too.
    const int buttonLabels[] = {129, 130, 131, 132, 133, 134, 135, 136,
                                160, 164, 174, 175, 189, 216, 217, 218};
    constexpr std::size_t longestLine = 15;
    for (Language language : allLanguages) {
        for (int n : buttonLabels) {
            const std::string& label = text(language, n);
            auto lineBreak = label.find('\n');
            // This has to be fatal: without a break, lineBreak + 1 would wrap to 0 and the slices
            // below would be meaningless.
            ASSERT_NE(lineBreak, std::string::npos) << "language " << language << ", " << n;
            EXPECT_EQ(label.find('\n', lineBreak + 1), std::string::npos)
                << "language " << language << ", " << n;
            std::string_view view(label);
            EXPECT_LE(charactersOf(view.substr(0, lineBreak)), longestLine)
                << "language " << language << ", " << n;
            EXPECT_LE(charactersOf(view.substr(lineBreak + 1)), longestLine)
                << "language " << language << ", " << n;
        }
    }
}

TEST_F(CatalogueTest, SelectMakesATableCurrentAndAnyOtherIndexMeansItalian) {
    EXPECT_EQ(current(), Italian);
    struct Case {
        int index;
        Language language;
    };
    const Case cases[] = {{1, English}, {2, Hungarian}, {0, Italian},
                          {3, Italian}, {-1, Italian},  {1000, Italian}};
    for (const Case& c : cases) {
        // Starting from English shows that a bad index really switches to Italian; a select that
        // ignored it would leave English current.
        select(English);
        select(c.index);
        EXPECT_EQ(current(), c.language) << c.index;
        EXPECT_EQ(text(24), text(c.language, 24)) << c.index;
    }
}

TEST_F(CatalogueTest, HungarianFallsBackToEnglishFrom192On) {
    select(Hungarian);
    EXPECT_EQ(text(191), "Nem azonosítható központ");
    for (int n = 192; n <= 220; ++n)
        EXPECT_EQ(text(n), text(English, n)) << n;
    // Fixed strings back up the loop, which would also pass if both lookups returned empty texts.
    EXPECT_EQ(text(200), "LAN Parameters");
    EXPECT_EQ(text(217), "TOLMLINK-A\nRev4.10");
}

TEST_F(CatalogueTest, NumbersOutsideEveryTableGiveAnEmptyText) {
    for (Language language : allLanguages) {
        select(language);
        // -1 and 221 are the nearest numbers outside the longest tables, so for Hungarian the
        // English fallback has nothing to offer either.
        for (int n : {-1, -1000, 221, 100000})
            EXPECT_EQ(text(n), "") << "language " << language << ", " << n;
    }
    EXPECT_EQ(text(static_cast<Language>(7), 24), text(Italian, 24));
}

TEST_F(CatalogueTest, FormatFillsTheCurrentLanguagesPlaceholders) {
    select(English);
    EXPECT_EQ(format(116, 3), "Unable to open COM port 3");
    EXPECT_EQ(format(213, 2, 10), "Reconnection attempt: 2 of 10\n");
    EXPECT_EQ(format(97, 0x4a00), "ATTENTION: fatal error during firmware update at address 0x4a00");
    EXPECT_EQ(format(117, std::string("upd211.exe")), "'upd211.exe' file not found. Unable to proceed");
    // The text itself has no final break; the argument "1\n" brings it.
    EXPECT_EQ(format(155, "1\n"), "Phase 1\n");
    EXPECT_EQ(format(24), "Update completed successfully!\n");
    select(Italian);
    EXPECT_EQ(format(116, 3), "Impossibile aprire la porta COM 3");
    select(Hungarian);
    EXPECT_EQ(format(155, "2\n"), "Fázis: 2\n");
    // Text 213 is past the Hungarian table, so the arguments are filled into the borrowed English
    // text.
    EXPECT_EQ(format(213, 1, 10), "Reconnection attempt: 1 of 10\n");
    EXPECT_EQ(format(5000, 1), "");
}

} // namespace
