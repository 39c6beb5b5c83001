#include "images/placeholder_items.h"

#include "images/embedded_item.h"

#include <functional>

// vendor_items.inc is written at configure time: one VESTA_VENDOR_ITEM(name)
// line per item whose bytes came from VESTA_VENDOR_DIR.
#define VESTA_VENDOR_ITEM(name) VESTA_EMBEDDED_ITEM(name)
#include "vendor_items.inc"
#undef VESTA_VENDOR_ITEM

namespace {

#define VESTA_VENDOR_ITEM(name) VESTA_ITEM(name),
// The empty last entry keeps the array valid in a build without vendor files.
constinit const FirmwareImage vendorItems[] = {
#include "vendor_items.inc"
    FirmwareImage()};
#undef VESTA_VENDOR_ITEM

constexpr std::size_t vendorItemCount = sizeof(vendorItems) / sizeof(vendorItems[0]) - 1;

bool within(const FirmwareImage& image, const FirmwareImage& item) {
    const std::less<const std::uint8_t*> before;
    return !item.empty() && !before(image.begin(), item.begin()) && !before(item.end(), image.end());
}

} // namespace

namespace ImageCatalogue {

bool isPlaceholder(const FirmwareImage& image) {
    if (image.empty())
        return false;
    for (const FirmwareImage& item : vendorItems)
        if (within(image, item))
            return false;
    return true;
}

bool carriesPlaceholders() {
    return vendorItemCount < VESTA_ITEM_COUNT;
}

} // namespace ImageCatalogue
