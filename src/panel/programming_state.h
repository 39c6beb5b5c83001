#pragma once

#include "panel/programming_image.h"

#include <cstdint>

// The program-wide working images of the programming-data conversions and
// the counter kept from a read to the write. In a firmware update the target
// image lives from the conversion before the flash to the write after it.
struct ProgrammingState {
    ProgrammingImage source = emptyProgrammingImage();
    ProgrammingImage target = emptyProgrammingImage();
    ProgrammingImage scratch = emptyProgrammingImage();
    std::uint32_t counter = 0;
};

ProgrammingState& programmingState();
