#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A whole copy of the panel's programming memory: byte k stands for panel
// address k of bank 255.
using ProgrammingImage = std::vector<std::uint8_t>;

inline constexpr std::size_t programmingImageSize = 128 * 1024;

// An image of zeros.
inline ProgrammingImage emptyProgrammingImage() {
    return ProgrammingImage(programmingImageSize, 0);
}

// True when the bytes [address, address + length) lie inside the image.
inline bool holdsRange(const ProgrammingImage& image, std::uint32_t address, std::uint32_t length) {
    return address <= image.size() && length <= image.size() - address;
}
