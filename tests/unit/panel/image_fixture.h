/*
 * Gives the conversion tests short ways to write bytes into an image at an address and to read
 * them back as bytes or text. Start addresses come from the same layouts the conversions use. The
 * helpers do no bounds checks, so an address plus its length must stay inside the image.
 */
#pragma once

#include "panel/panel_layout.h"
#include "panel/programming_image.h"

#include <cstdint>
#include <string>
#include <vector>

// Builds programming images for the conversion tests and reads them back.
namespace image_test {

inline constexpr int model702 = 0;
inline constexpr int model703 = 1;
inline constexpr int model704 = 2;
inline constexpr int model701 = 3;

using Bytes = std::vector<std::uint8_t>;

// The optional is dereferenced unchecked, so the model must be an index from 0 to 3.
inline PanelLayout layoutOf(int model) {
    return *buildPanelLayout(model);
}

inline void put(ProgrammingImage& image, std::uint32_t address, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + address);
}

inline Bytes at(const ProgrammingImage& image, std::uint32_t address, std::uint32_t length) {
    return Bytes(image.begin() + address, image.begin() + address + length);
}

inline std::string textAt(const ProgrammingImage& image, std::uint32_t address, std::uint32_t length) {
    return std::string(image.begin() + address, image.begin() + address + length);
}

// Distinct bytes, so that a move from the wrong place shows.
inline Bytes counting(std::uint32_t length, std::uint8_t first = 1) {
    // counting(3, 1) gives 1, 8, 15. Sums wrap at 256, and a value first repeats after 256 bytes.
    Bytes bytes(length);
    for (std::uint32_t k = 0; k < length; ++k)
        bytes[k] = static_cast<std::uint8_t>(first + k * 7);
    return bytes;
}

inline Region structureAt(int model, Structure s, DataRelease release) {
    return *layoutOf(model).structure(s, release);
}

} // namespace image_test
