#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the "Debug" page turns what the user typed into numbers and bytes.
namespace DebugInput {

// The read buffer and the write buffers of the page.
inline constexpr std::uint32_t maxReadCount = 65536;
inline constexpr std::size_t maxWriteText = 1'000'000;

// "Indirizzo": decimal when the whole text is a decimal number, otherwise
// hexadecimal with or without a leading "0x"; nullopt for neither, or for a
// value beyond 32 bits.
std::optional<std::uint32_t> parseAddress(std::string_view text);

// A decimal field ("Numero", "Dispositivo", "Allineamento", the ports): an
// empty field is 0; nullopt for anything but decimal digits or a value above max.
std::optional<std::uint32_t> parseDecimalField(std::string_view text, std::uint32_t max);

// The write command's text in the hexadecimal view: the dump's non-empty
// lines, each followed by one blank.
std::string collectLines(std::string_view dump);

// The bytes of hexadecimal text: two adjacent hexadecimal digits give one
// byte; a longer run of digits is cut into pairs from its left, and a digit
// left without a partner gives nothing.
std::vector<std::uint8_t> hexBytes(std::string_view text);

} // namespace DebugInput
