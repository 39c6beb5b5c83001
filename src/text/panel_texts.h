#pragma once

#include "images/firmware_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The panel holds its menus and event texts in two languages: the first is
// Italian, the second English.
enum class PanelLanguage { Italian = 0, English = 1 };

// One default text of the panel. Both texts are ASCII, padded with spaces to
// the same width (16, 8, or a short code of 1 to 5 characters).
struct PanelText {
    std::string_view italian;
    std::string_view english;
    std::uint8_t brandMask = 0; // bit 0, 1, 2: admitted for brand row 0, 1, 2

    std::string_view text(PanelLanguage language) const {
        return language == PanelLanguage::Italian ? italian : english;
    }
};

inline constexpr std::size_t panelTextCount = 751;

// The panel's default texts in the panel's order; constant for the life of the program.
extern const std::array<PanelText, panelTextCount> k_str_orvi;

namespace PanelTexts {

// The language brand masks, one byte per entry of k_str_orvi, as an item of
// the image catalogue. Derived from the table itself, so the two never differ.
FirmwareImage languageBrandMasks();

// The mask bit of a brand code: 1, 2 or 4 for the codes of brand rows 0, 1
// and 2; 0 for a code no row carries (then no entry is admitted).
std::uint8_t textMaskBit(std::uint8_t brandCode);

// Whether entry i goes to a panel of the brand; false for i beyond the table.
bool isAdmitted(std::size_t entry, std::uint8_t brandCode);
bool isAdmitted(std::size_t entry); // for currentBrand

// The indices of the admitted entries, in table order.
std::vector<std::size_t> admittedEntries(std::uint8_t brandCode);
std::vector<std::size_t> admittedEntries(); // for currentBrand

// The admitted texts of one language back to back, one byte per character:
// exactly the bytes the panel receives for that language.
std::string admittedTexts(PanelLanguage language, std::uint8_t brandCode);
std::string admittedTexts(PanelLanguage language); // for currentBrand

} // namespace PanelTexts
