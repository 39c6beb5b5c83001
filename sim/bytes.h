#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// Sum of the bytes modulo 256: the checksum and acknowledge of the frame protocol.
std::uint8_t sum8(const std::uint8_t* data, std::size_t count);
inline std::uint8_t sum8(const Bytes& data) {
    return sum8(data.data(), data.size());
}

// "30 30 37 30 34": two lower-case digits per byte, separated by blanks.
std::string toHex(const Bytes& data);

// Accepts pairs of hexadecimal digits, optionally separated by blanks; nullopt on anything else.
std::optional<Bytes> parseHex(std::string_view text);

} // namespace sim
