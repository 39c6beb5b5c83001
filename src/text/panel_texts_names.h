#pragma once

#include <array>
#include <string_view>

// Default names the panel shows before an object or an event type has a name
// of its own. Every text is 16 ASCII characters, padded with spaces.

// Object kinds, Italian and English alternating (even j Italian, odd j English),
// in the order the panel stores them.
extern const std::array<std::string_view, 28> ObjectNameTable;

struct EventName {
    std::string_view italian;
    std::string_view english;
};

// Event types; the panel stores each Italian text followed by its English text.
extern const std::array<EventName, 8> EventNameTable;
