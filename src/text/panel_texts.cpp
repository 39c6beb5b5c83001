/*
 * Holds the panel's default text table, checks its form at compile time and answers which entries
 * a brand receives. The table's masks are copied into a byte array, which both the catalogue image
 * and the admission queries read. A query turns a brand code into one bit and tests it against an
 * entry's mask; the text functions join the entries that pass.
 */
#include "text/panel_texts.h"

#include "images/brand_table.h"

// The header's extern declaration gives this constexpr array external linkage; without it the
// definition would be local to this source file.
constexpr std::array<PanelText, panelTextCount> k_str_orvi{{
#include "text/panel_texts/default_texts.inc"
}};

namespace {

// The table is data a translator edits; a slip in it must stop the build,
// never reach a panel. Each check names the first entry it rejects (the
// compiler shows the index in "the comparison reduces to").
constexpr int noEntry = -1;

template <typename Check> constexpr int firstEntryFailing(Check passes) {
    for (std::size_t i = 0; i < k_str_orvi.size(); ++i) {
        if (!passes(k_str_orvi[i]))
            return static_cast<int>(i);
    }
    return noEntry;
}

constexpr bool isPanelWidth(std::size_t width) {
    return width == 16 || width == 8 || (width >= 1 && width <= 5);
}

// One byte per character: the panel shows printable ASCII only.
constexpr bool isPanelCharacters(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// A list shorter than the array leaves empty texts at its end, and width 0 is refused here.
static_assert(firstEntryFailing([](const PanelText& e) { return isPanelWidth(e.italian.size()); }) == noEntry,
              "panel text is not 16, 8 or 1 to 5 characters wide (or the table has fewer than 751 entries)");
static_assert(firstEntryFailing([](const PanelText& e) { return e.english.size() == e.italian.size(); }) ==
                  noEntry,
              "the English text of an entry is not as wide as its Italian text");
static_assert(firstEntryFailing([](const PanelText& e) {
                  return isPanelCharacters(e.italian) && isPanelCharacters(e.english);
              }) == noEntry,
              "panel text holds a character the panel cannot show (write an accented letter as e')");
// Three rows use three bits, so 7 admits all of them; 0, the default of an omitted mask, is
// refused.
static_assert(firstEntryFailing([](const PanelText& e) { return e.brandMask >= 1 && e.brandMask <= 7; }) ==
                  noEntry,
              "brand mask admits no brand row, or names a row that does not exist");

// The image is built from a contiguous byte range, which the masks inside the PanelText structs
// are not.
constexpr std::array<std::uint8_t, panelTextCount> brandMasks = [] {
    std::array<std::uint8_t, panelTextCount> masks{};
    for (std::size_t i = 0; i < panelTextCount; ++i)
        masks[i] = k_str_orvi[i].brandMask;
    return masks;
}();

} // namespace

namespace PanelTexts {

FirmwareImage languageBrandMasks() {
    return FirmwareImage(brandMasks.data(), brandMasks.data() + brandMasks.size());
}

// The bit comes from the row's position, not from the code's value: a match in row 2 gives 1 << 2
// = 4.
std::uint8_t textMaskBit(std::uint8_t brandCode) {
    for (std::size_t row = 0; row < ImageCatalogue::brandCount; ++row) {
        if (ImageCatalogue::brandRow(row).brandCode == brandCode)
            return static_cast<std::uint8_t>(1u << row);
    }
    return 0;
}

bool isAdmitted(std::size_t entry, std::uint8_t brandCode) {
    return entry < panelTextCount && (brandMasks[entry] & textMaskBit(brandCode)) != 0;
}

bool isAdmitted(std::size_t entry) {
    return isAdmitted(entry, currentBrand.brandCode);
}

std::vector<std::size_t> admittedEntries(std::uint8_t brandCode) {
    const std::uint8_t bit = textMaskBit(brandCode);
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < panelTextCount; ++i) {
        if (brandMasks[i] & bit)
            entries.push_back(i);
    }
    return entries;
}

std::vector<std::size_t> admittedEntries() {
    return admittedEntries(currentBrand.brandCode);
}

std::string admittedTexts(PanelLanguage language, std::uint8_t brandCode) {
    std::string bytes;
    // No separators: a 16-wide entry followed by an 8-wide one gives 24 bytes, in either language
    // since the widths agree.
    for (std::size_t i : admittedEntries(brandCode))
        bytes += k_str_orvi[i].text(language);
    return bytes;
}

std::string admittedTexts(PanelLanguage language) {
    return admittedTexts(language, currentBrand.brandCode);
}

} // namespace PanelTexts
