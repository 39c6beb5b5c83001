#pragma once

#include "panel/conversion_moves.h"
#include "panel/panel_layout.h"
#include "panel/programming_image.h"

#include <cstdint>
#include <optional>

// The counts that renumber object numbers in a model step.
struct ObjectNumbering {
    std::uint32_t firstBlock; // T
    std::uint32_t objects;    // O
};

// A number n with T_source + 1 <= n <= T_source + 3 moves up by T_target - T_source;
// a number n >= O_source moves up by O_target - O_source; the others stay. In
// 8-bit arithmetic, as the panel stores them.
std::uint8_t renumberObject(std::uint8_t number, ObjectNumbering source, ObjectNumbering target);

// The two sides of one step: the layout and release of the source image and
// of the target image, and, for a model step, how object numbers change.
struct StepSides {
    const PanelLayout& source;
    DataRelease sourceRelease;
    const PanelLayout& target;
    DataRelease targetRelease;
    std::optional<ObjectNumbering> sourceObjects = std::nullopt;
    std::optional<ObjectNumbering> targetObjects = std::nullopt;
};

// Carries out one move from `source` into `target`. A structure that either
// side lacks, or that would reach beyond an image, is not moved.
void applyMove(const Move& move, const StepSides& sides, const ProgrammingImage& source,
               ProgrammingImage& target);
