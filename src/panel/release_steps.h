#pragma once

#include "panel/conversion_moves.h"
#include "panel/panel_layout.h"
#include "panel/programming_image.h"

// The release steps of the programming data, each a pure function: the
// source image in the older layout gives a new target image in the newer one.
// Structures a step does not fill are zero.

ProgrammingImage convertReleaseStep(ReleaseStep step, const ProgrammingImage& source,
                                    const PanelLayout& layout);

// The release-2.x fix: in each 8-byte record of the 2.x table, byte 2 goes up
// by one when it is 2 or more.
ProgrammingImage fixRelease2x(const ProgrammingImage& image, const PanelLayout& layout);
