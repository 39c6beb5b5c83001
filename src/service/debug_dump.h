#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// How the "Debug" page shows the bytes it read.
namespace DebugDump {

// Hexadecimal view: each byte as two lower-case digits and a blank, a line
// break after every `alignment` bytes; a shorter last line has none.
// `alignment` must not be 0 (the page refuses that view).
std::string hexText(std::span<const std::uint8_t> bytes, std::uint32_t alignment);

// Text view: the bytes as 8-bit characters, one per byte. Alignment 0 gives
// one piece with all of them; otherwise pieces of `alignment` characters,
// each followed by a line break, that the page appends one by one.
std::vector<std::string> textPieces(std::span<const std::uint8_t> bytes, std::uint32_t alignment);

} // namespace DebugDump
