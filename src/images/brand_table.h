#pragma once

#include "images/firmware_image.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// One brand under which the panels are sold. Field order is fixed: a row is
// copied whole into currentBrand.
struct BrandRecord {
    std::string_view foundText;   // fixed Italian text naming the brand ("Individuata centrale ...")
    std::string_view imageSuffix; // brand suffix of image names; carried, not consulted
    std::uint8_t linkKey = 0;     // mixed into every frame of the link
    std::uint8_t brandCode = 0;   // equal to linkKey; selects identity brand number and text mask bit
    std::uint8_t brandPage = 0;   // added to the bank numbers of brand-specific device spaces
    FirmwareImage image702;       // panel application images, release 5.11, stored scrambled
    FirmwareImage image703;
    FirmwareImage image704;
    FirmwareImage image701;
    std::uint32_t length702 = 0;
    std::uint32_t length703 = 0;
    std::uint32_t length704 = 0;
    std::uint32_t length701 = 0;
    std::uint8_t brandIndex = 0; // row number; selects the brand column of the peripheral image tables

    friend bool operator==(const BrandRecord&, const BrandRecord&) = default;
};

// The working copy the link and every procedure use. Empty (all zero) until
// selectBrand fills it; the window selects row 1 at start-up.
extern BrandRecord currentBrand;

namespace ImageCatalogue {

inline constexpr std::size_t brandCount = 3;
// The row this edition serves (Brevano); the window selects it at start-up.
inline constexpr std::size_t editionBrandRow = 1;

// Brand rows: 0 = base brand (Corvane), 1 = Brevano, 2 = Kelda.
// An index beyond the table gives row 0, never memory outside it.
const BrandRecord& brandRow(std::size_t index);

} // namespace ImageCatalogue

// Copies row index into currentBrand, every field. Returns false and leaves
// currentBrand as it was when the row does not exist.
bool selectBrand(std::size_t index);

// The panel application image for a model index (0 = 702, 1 = 703, 2 = 704,
// 3 = 701). Any other index gives an empty image.
FirmwareImage panelImage(const BrandRecord& record, int modelIndex);
