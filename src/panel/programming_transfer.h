#pragma once

#include "panel/panel_layout.h"
#include "panel/programming_image.h"

#include <cstdint>

class PanelLink;
class ProgressSink;

// Moves programming data between the panel and an image, region by region,
// with the phase lines in the log and the gauge following each region.

// Reads every region of the release's layout into `image` (at the same
// addresses) and the 4-byte counter into `counter`. 0, or 1 at the first failed read.
int readProgramming(ProgressSink& sink, PanelLink& link, const PanelLayout& layout, DataRelease release,
                    ProgrammingImage& image, std::uint32_t& counter);

// Sets the 5.1 marker in `image` and writes its release-5.1 regions into the
// panel, then the counter: the kept value and the value plus 50, which
// becomes the kept value. 0, or 1 at the first failed write.
int writeProgrammingImage(ProgressSink& sink, PanelLink& link, const PanelLayout& layout,
                          ProgrammingImage& image, std::uint32_t& counter);
