#pragma once

#include "images/firmware_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The part of a panel image that is flashed: image offsets 0x4000..0x23FFF,
// flashed to the same panel addresses. Everything in it is in the stored
// (scrambled) form of the catalogue's images; the panel descrambles each byte.
inline constexpr std::uint32_t firmwareWindowStart = 0x4000;
inline constexpr std::size_t firmwareWindowSize = 0x20000;
using FirmwareWindow = std::array<std::uint8_t, firmwareWindowSize>;

// The program's window, kept between runs (128 KB is too much for the stack).
FirmwareWindow& firmwareWindow();

// Fills the window from the image's offsets 0x4000 on; beyond the end of a
// shorter image it holds the erased value 0xFF in stored form, so that no
// earlier run's bytes are ever flashed.
void fillFirmwareWindow(FirmwareWindow& window, const FirmwareImage& image);

// Places plain bytes at an image offset, each in its stored form. False, and
// nothing placed, when they do not fit inside the window.
bool placePlainBytes(FirmwareWindow& window, std::uint32_t imageOffset, std::span<const std::uint8_t> bytes);

// The seven bytes of a loader family's flash ID code at their seven image
// offsets (0xFFDF, 0xFFE3, 0xFFEB, ...; 0xFFE7 keeps the image's byte).
void placeFlashIdCode(FirmwareWindow& window, const std::array<std::uint8_t, 7>& code);
