#pragma once

#include "images/firmware_image.h"

#include <cstdint>

// The embedding (library.cmake) defines vesta_item_<name>_begin and _end for
// every item of items.cmake. References built from them are constant
// initialised, so they are valid before any other static initialiser runs.
#define VESTA_EMBEDDED_ITEM(name)                                                                            \
    extern "C" const std::uint8_t vesta_item_##name##_begin[];                                               \
    extern "C" const std::uint8_t vesta_item_##name##_end[];

#define VESTA_ITEM(name) FirmwareImage(vesta_item_##name##_begin, vesta_item_##name##_end)
