#pragma once

#include "panel/programming_image.h"

#include <optional>
#include <string>

class ProgressSink;

// The panel's programming data carried over a firmware update: read in the
// layout of the panel's release and converted to release 5.1 before the flash,
// written back after it. The converted image is kept in between.

// Reads the connected panel's programming data (model index 0 = 702, 1 = 703,
// 2 = 704, 3 = 701) in the layout of `release` ("1.0", "2.0", "2.1", "3.0",
// "4.0", "5.0") and converts it to release 5.1. 0, or 1 on a failed read or an
// unknown release.
int convertToRelease51(ProgressSink& sink, int modelIndex, const std::string& release);

// The same conversion of an image already in hand, read in the layout of
// `release`; nothing when the release or the model has no layout.
std::optional<ProgrammingImage> convertedToRelease51(int modelIndex, const std::string& release,
                                                     const ProgrammingImage& image);

// Writes the kept release-5.1 image into the connected panel. 0 or 1.
int writeProgramming(ProgressSink& sink, int modelIndex);

// Length of the user-code options record in the model's release-5.1 layout.
int userCodeOptionsLength(int modelIndex);
