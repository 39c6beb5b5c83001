#pragma once

#include "images/firmware_image.h"

// Which items hold generated placeholder contents rather than the vendor's
// files (items.cmake, VESTA_VENDOR_DIR). Placeholders serve the simulator and
// the tests; a real device must never receive one.
namespace ImageCatalogue {

// True when any byte of the image (an item or a window of one) lies outside
// the items built from vendor files. An empty image is no placeholder: none
// of it is sent.
bool isPlaceholder(const FirmwareImage& image);

// True when at least one item of this build is a placeholder (a demo build).
bool carriesPlaceholders();

} // namespace ImageCatalogue
