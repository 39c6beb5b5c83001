/*
 * Holds the brand rows and the working copy, currentBrand. makeRow joins embedded image references
 * with a link key looked up by row number, rows() builds the table once, and selectBrand copies a
 * row into currentBrand. panelImage then picks one image from the record it is given; on a record
 * that was never filled, the result is empty.
 */
#include "images/brand_table.h"

#include "images/device_secrets.h"
#include "images/embedded_item.h"

#include <array>

VESTA_EMBEDDED_ITEM(PanelImage702)
VESTA_EMBEDDED_ITEM(PanelImage703)
VESTA_EMBEDDED_ITEM(PanelImage704)
VESTA_EMBEDDED_ITEM(PanelImage701)
VESTA_EMBEDDED_ITEM(PanelImage702_brevano)
VESTA_EMBEDDED_ITEM(PanelImage703_brevano)
VESTA_EMBEDDED_ITEM(PanelImage704_brevano)
VESTA_EMBEDDED_ITEM(PanelImage701_brevano)
VESTA_EMBEDDED_ITEM(PanelImage702_kelda)
VESTA_EMBEDDED_ITEM(PanelImage703_kelda)
VESTA_EMBEDDED_ITEM(PanelImage704_kelda)
VESTA_EMBEDDED_ITEM(PanelImage701_kelda)

constinit BrandRecord currentBrand;

namespace {

BrandRecord makeRow(std::string_view foundText, std::string_view imageSuffix, std::uint8_t brandPage,
                    std::uint8_t brandIndex, FirmwareImage image702, FirmwareImage image703,
                    FirmwareImage image704, FirmwareImage image701) {
    // The key is found by position, so row order here must match linkKeys. Row 1, for example,
    // gets 0xC3 as both linkKey and brandCode.
    const std::uint8_t key = device_secrets::linkKeys[brandIndex];
    // Values are matched to BrandRecord's fields by position: reordering the fields there means
    // reordering them here.
    return BrandRecord{foundText,
                       imageSuffix,
                       key,
                       key,
                       brandPage,
                       image702,
                       image703,
                       image704,
                       image701,
                       image702.size(),
                       image703.size(),
                       image704.size(),
                       image701.size(),
                       brandIndex};
}

// Built on first use: the lengths come from the embedded items.
const std::array<BrandRecord, ImageCatalogue::brandCount>& rows() {
    // If brandCount grew without a new makeRow line, the last row would silently be an empty
    // record.
    static const std::array<BrandRecord, ImageCatalogue::brandCount> table{
        makeRow("Individuata centrale Corvane", "", 0x00, 0, VESTA_ITEM(PanelImage702),
                VESTA_ITEM(PanelImage703), VESTA_ITEM(PanelImage704), VESTA_ITEM(PanelImage701)),
        makeRow("Individuata centrale Brevano", "_brevano", 0x40, 1, VESTA_ITEM(PanelImage702_brevano),
                VESTA_ITEM(PanelImage703_brevano), VESTA_ITEM(PanelImage704_brevano),
                VESTA_ITEM(PanelImage701_brevano)),
        makeRow("Individuata centrale KELDA", "_kelda", 0x60, 2, VESTA_ITEM(PanelImage702_kelda),
                VESTA_ITEM(PanelImage703_kelda), VESTA_ITEM(PanelImage704_kelda),
                VESTA_ITEM(PanelImage701_kelda)),
    };
    return table;
}

} // namespace

namespace ImageCatalogue {

const BrandRecord& brandRow(std::size_t index) {
    return rows()[index < brandCount ? index : 0];
}

} // namespace ImageCatalogue

bool selectBrand(std::size_t index) {
    // Checked here because brandRow would turn a bad index into row 0 instead of reporting it.
    if (index >= ImageCatalogue::brandCount)
        return false;
    currentBrand = ImageCatalogue::brandRow(index);
    return true;
}

// Model order follows the record's fields, so 701 comes last, as index 3.
FirmwareImage panelImage(const BrandRecord& record, int modelIndex) {
    switch (modelIndex) {
    case 0:
        return record.image702.window(0, record.length702);
    case 1:
        return record.image703.window(0, record.length703);
    case 2:
        return record.image704.window(0, record.length704);
    case 3:
        return record.image701.window(0, record.length701);
    default:
        return FirmwareImage();
    }
}
