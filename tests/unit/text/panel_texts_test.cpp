/*
 * Checks the panel's bilingual text table, the brand filter applied to it and two small name
 * tables. Each table entry carries a mask with one bit per brand row; a brand code is turned into
 * its bit, and the entries whose mask contains that bit are admitted and joined without
 * separators. Because position in that stream depends on the widths before it, the tests fix
 * widths, counts and order as well as wording. The overloads without a brand code read the global
 * currentBrand, which a guard object changes and restores.
 */
#include "images/brand_table.h"
#include "images/device_secrets.h"
#include "text/panel_texts.h"
#include "text/panel_texts_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace {

// The admission functions take a brand code rather than a row index, so tests that loop over rows
// convert here first.
std::uint8_t brandCodeOfRow(std::size_t row) {
    return ImageCatalogue::brandRow(row).brandCode;
}

// Row 1 has mask bit 2. Of entries 14, 15 and 16, with masks 2, 4 and 1, it therefore admits only
// the first.
constexpr std::size_t brevanoRow = 1;

// Sets currentBrand for one test and puts the previous one back.
class CurrentBrandGuard {
  public:
    // The initializer list runs before the body, so the old brand is copied before selectBrand
    // replaces it.
    explicit CurrentBrandGuard(std::size_t row) : saved_(currentBrand) { selectBrand(row); }
    ~CurrentBrandGuard() { currentBrand = saved_; }

  private:
    // Held by value: a reference to currentBrand would change along with it and leave nothing to
    // restore.
    BrandRecord saved_;
};

} // namespace

TEST(PanelTextTable, StartsWithTheUserMenu) {
    // Fatal, because the loop below indexes the table and must not run on one of another size.
    ASSERT_EQ(k_str_orvi.size(), 751u);
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"MENU UTENTE     ", "USER MENU       "},
        {"Gest. allarmi   ", "Alarm management"},
        {"Inserimenti     ", "Arm/Disarm op.  "},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(k_str_orvi[i].italian, expected[i].first);
        EXPECT_EQ(k_str_orvi[i].english, expected[i].second);
        EXPECT_EQ(k_str_orvi[i].text(PanelLanguage::Italian), expected[i].first);
        EXPECT_EQ(k_str_orvi[i].text(PanelLanguage::English), expected[i].second);
    }
}

// The panel locates its texts by their widths: 673 of 16, 39 of 8, 39 short codes.
TEST(PanelTextTable, EveryEntryHasOneWidthInBothLanguages) {
    std::size_t sixteen = 0, eight = 0, shortCodes = 0;
    bool hasF10 = false;
    for (std::size_t i = 0; i < k_str_orvi.size(); ++i) {
        const PanelText& entry = k_str_orvi[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.italian.size(), entry.english.size());
        // The Italian width can stand for both languages because the line above has just compared
        // the two.
        const std::size_t width = entry.italian.size();
        if (width == 16)
            ++sixteen;
        else if (width == 8)
            ++eight;
        else if (width >= 1 && width <= 5)
            ++shortCodes;
        else
            ADD_FAILURE() << "width " << width;
        for (std::string_view text : {entry.italian, entry.english}) {
            // The limits reject control characters and any byte from 0x80 up, whether char is
            // signed (the byte is negative) or unsigned (it exceeds 0x7E). One byte is thus one
            // character, and size() is the width.
            EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
                << text;
        }
        hasF10 = hasF10 || (entry.italian == "F10" && entry.english == "F10");
    }
    EXPECT_EQ(sixteen, 673u);
    EXPECT_EQ(eight, 39u);
    EXPECT_EQ(shortCodes, 39u);
    EXPECT_TRUE(hasF10);
}

TEST(PanelTextTable, PlaceholdersAreThePlaceholderPair) {
    std::size_t placeholders = 0;
    for (const PanelText& entry : k_str_orvi) {
        const bool italianPlaceholder = entry.italian == "Uso futuro      ";
        const bool englishPlaceholder = entry.english == "Future use      ";
        EXPECT_EQ(italianPlaceholder, englishPlaceholder) << entry.italian << " / " << entry.english;
        // The bool adds 0 or 1. The final check that the total is above zero keeps the test from
        // passing on a table without placeholders.
        placeholders += italianPlaceholder;
    }
    EXPECT_GT(placeholders, 0u);
}

TEST(PanelTextTable, BrandMaskCounts) {
    std::map<int, std::size_t> counts;
    for (const PanelText& entry : k_str_orvi)
        ++counts[entry.brandMask];
    // The counts add up to 751. Those whose mask contains a row's bit give the admitted totals
    // tested further down: row 0 has masks 7, 1, 5 and 3, so 679 + 11 + 20 + 1 = 711.
    const std::map<int, std::size_t> expected{{7, 679}, {1, 11}, {2, 29}, {4, 10}, {5, 20}, {3, 1}, {6, 1}};
    EXPECT_EQ(counts, expected);
    // The GSM communicator's teleservice entry for rows 1, 2 and 0.
    EXPECT_EQ(k_str_orvi[14].brandMask, 2);
    EXPECT_EQ(k_str_orvi[15].brandMask, 4);
    EXPECT_EQ(k_str_orvi[16].brandMask, 1);
}

TEST(PanelTextTable, LanguageBrandMasksItemMirrorsTheTable) {
    // The image holds one mask byte per table entry, in table order, so both can be compared index
    // by index.
    const FirmwareImage masks = PanelTexts::languageBrandMasks();
    ASSERT_EQ(masks.size(), 751u);
    for (std::uint32_t i = 0; i < masks.size(); ++i)
        EXPECT_EQ(masks[i], k_str_orvi[i].brandMask) << i;
}

TEST(PanelTextAdmission, BrandCodeSelectsTheRowsMaskBit) {
    for (std::size_t row = 0; row < ImageCatalogue::brandCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(brandCodeOfRow(row), device_secrets::linkKeys[row]);
        // Rows 0, 1 and 2 have the bits 1, 2 and 4.
        EXPECT_EQ(PanelTexts::textMaskBit(brandCodeOfRow(row)), 1u << row);
    }
}

TEST(PanelTextAdmission, AdmittedCountPerRow) {
    const std::size_t expected[ImageCatalogue::brandCount] = {711, 710, 710};
    for (std::size_t row = 0; row < ImageCatalogue::brandCount; ++row) {
        SCOPED_TRACE(row);
        const std::vector<std::size_t> entries = PanelTexts::admittedEntries(brandCodeOfRow(row));
        EXPECT_EQ(entries.size(), expected[row]);
        // Sorted order is needed by the binary search below, and it also means the admitted texts
        // follow table order.
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
        for (std::size_t i = 0; i < panelTextCount; ++i) {
            const bool listed = std::binary_search(entries.begin(), entries.end(), i);
            // Asking about every index compares the single-entry test with the list both ways, for
            // admitted and for skipped entries.
            EXPECT_EQ(PanelTexts::isAdmitted(i, brandCodeOfRow(row)), listed) << i;
        }
    }
}

TEST(PanelTextAdmission, BrevanoSkipsExactlyTheOtherBrandsEntries) {
    std::vector<std::size_t> expected{15,  16,  69,  77,  78,  80,  83,  107, 164, 165, 179, 180, 181, 301,
                                      302, 304, 305, 348, 400, 407, 409, 410, 416, 418, 419, 428, 429, 528,
                                      541, 566, 567, 568, 569, 570, 571, 572, 573, 574, 575, 649, 650};
    // 41 is 751 entries less the 710 admitted for this row: the masks without bit 2 are 1, 4 and
    // 5, with 11 + 10 + 20 entries.
    ASSERT_EQ(expected.size(), 41u);
    std::vector<std::size_t> skipped;
    for (std::size_t i = 0; i < panelTextCount; ++i) {
        if (!PanelTexts::isAdmitted(i, brandCodeOfRow(brevanoRow)))
            skipped.push_back(i);
    }
    EXPECT_EQ(skipped, expected);
}

// Texts travel back to back: entries 15 and 16 are skipped for Brevano, so the
// text of entry 17 starts where the text of entry 14 ends.
TEST(PanelTextAdmission, BrevanoEntry17FollowsEntry14) {
    const std::uint8_t code = brandCodeOfRow(brevanoRow);
    for (PanelLanguage language : {PanelLanguage::Italian, PanelLanguage::English}) {
        const std::string bytes = PanelTexts::admittedTexts(language, code);
        std::size_t offset = 0;
        // Adding up all of entries 0 to 13 is right because the first one skipped for this brand
        // is 15.
        for (std::size_t i = 0; i < 14; ++i)
            offset += k_str_orvi[i].text(language).size();
        const std::string_view entry14 = k_str_orvi[14].text(language);
        const std::string_view entry17 = k_str_orvi[17].text(language);
        // Checked first because substr throws if its start lies beyond the end of the bytes.
        ASSERT_GE(bytes.size(), offset + entry14.size() + entry17.size());
        EXPECT_EQ(std::string_view(bytes).substr(offset, entry14.size()), entry14);
        EXPECT_EQ(std::string_view(bytes).substr(offset + entry14.size(), entry17.size()), entry17);
    }
}

TEST(PanelTextAdmission, BothLanguagesOccupyTheSameBytes) {
    for (std::size_t row = 0; row < ImageCatalogue::brandCount; ++row) {
        SCOPED_TRACE(row);
        const std::uint8_t code = brandCodeOfRow(row);
        const std::vector<std::size_t> entries = PanelTexts::admittedEntries(code);
        // Summed from the Italian widths only, yet expected of both languages, since every entry
        // is equally wide in each.
        const std::size_t expectedBytes = std::accumulate(
            entries.begin(), entries.end(), std::size_t{0},
            [](std::size_t sum, std::size_t i) { return sum + k_str_orvi[i].italian.size(); });
        const std::string italian = PanelTexts::admittedTexts(PanelLanguage::Italian, code);
        const std::string english = PanelTexts::admittedTexts(PanelLanguage::English, code);
        EXPECT_EQ(italian.size(), expectedBytes);
        EXPECT_EQ(english.size(), expectedBytes);
        EXPECT_EQ(italian.substr(0, 32), "MENU UTENTE     Gest. allarmi   ");
        EXPECT_EQ(english.substr(0, 32), "USER MENU       Alarm management");
    }
}

// A brand code that no row carries (currentBrand before it is filled, say)
// admits nothing rather than some other brand's texts.
TEST(PanelTextAdmission, UnknownBrandCodeOrEntryAdmitsNothing) {
    // Finds the lowest code that no row uses, so the test does not depend on the actual codes.
    std::uint8_t unknown = 0;
    while (std::find(device_secrets::linkKeys.begin(), device_secrets::linkKeys.end(), unknown) !=
           device_secrets::linkKeys.end())
        ++unknown;
    EXPECT_EQ(PanelTexts::textMaskBit(unknown), 0u);
    EXPECT_TRUE(PanelTexts::admittedEntries(unknown).empty());
    EXPECT_TRUE(PanelTexts::admittedTexts(PanelLanguage::Italian, unknown).empty());
    EXPECT_FALSE(PanelTexts::isAdmitted(0, unknown));
    // Here the code is valid and the index is one past the last entry.
    EXPECT_FALSE(PanelTexts::isAdmitted(panelTextCount, brandCodeOfRow(0)));
}

TEST(PanelTextAdmission, CurrentBrandOverloadsFollowCurrentBrand) {
    for (std::size_t row = 0; row < ImageCatalogue::brandCount; ++row) {
        SCOPED_TRACE(row);
        // Created inside the loop body, so the earlier brand is back before the next row is
        // selected.
        CurrentBrandGuard guard(row);
        const std::uint8_t code = brandCodeOfRow(row);
        EXPECT_EQ(PanelTexts::admittedEntries(), PanelTexts::admittedEntries(code));
        EXPECT_EQ(PanelTexts::admittedTexts(PanelLanguage::English),
                  PanelTexts::admittedTexts(PanelLanguage::English, code));
        // Entries 15 and 16 tell the brands apart: row 2 admits only 15, row 0 only 16, and row 1
        // neither.
        EXPECT_EQ(PanelTexts::isAdmitted(15), PanelTexts::isAdmitted(15, code));
        EXPECT_EQ(PanelTexts::isAdmitted(16), PanelTexts::isAdmitted(16, code));
    }
}

TEST(PanelNameTables, ObjectNamesAlternateItalianAndEnglish) {
    // A flat list of 14 pairs: object k has its Italian name at 2k and its English one at 2k + 1,
    // so ZONA is at 2 and ZONE at 3. Equal neighbours such as TIMER are a pair as well and must
    // both stay.
    const std::string_view expected[28] = {
        "AREA            ", "PARTITION       ", "ZONA            ", "ZONE            ", "CODICE          ",
        "CODE            ", "LETTORE         ", "READER          ", "TAST.           ", "KEYPAD          ",
        "ESPAN.          ", "EXPAN.          ", "CHIAVE          ", "KEY             ", "NUMERO          ",
        "NUMBER          ", "SCENARIO        ", "SCENARIO        ", "TIMER           ", "TIMER           ",
        "EMERGENZA       ", "SHORTCUT        ", "RELE'           ", "RELAY           ", "USCITA          ",
        "OUTPUT          ", "SIRENA          ", "SOUNDER         ",
    };
    ASSERT_EQ(ObjectNameTable.size(), 28u);
    for (std::size_t j = 0; j < 28; ++j)
        EXPECT_EQ(ObjectNameTable[j], expected[j]) << j;
}

TEST(PanelNameTables, EventNamesInPairs) {
    // Unlike the flat object names, each entry here holds both languages, so one index covers a
    // pair. The trailing spaces are part of the comparison.
    const EventName expected[8] = {
        {"Furto           ", "Burglary        "}, {"Furto vol. basso", "BurglaryVolumeLo"},
        {"Incendio        ", "Fire            "}, {"Sabotaggio      ", "Tamper          "},
        {"Preallarme      ", "Pre-alarm       "}, {"Tecnologico     ", "Automation      "},
        {"Segnalazione    ", "Squawk          "}, {"Campanello      ", "Chime           "},
    };
    ASSERT_EQ(EventNameTable.size(), 8u);
    for (std::size_t j = 0; j < 8; ++j) {
        EXPECT_EQ(EventNameTable[j].italian, expected[j].italian) << j;
        EXPECT_EQ(EventNameTable[j].english, expected[j].english) << j;
    }
}
