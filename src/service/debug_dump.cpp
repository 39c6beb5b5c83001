/*
 * Builds the dump text from raw bytes without touching the page: one string for the hexadecimal
 * view, a list of pieces for the text view.
 */
#include "service/debug_dump.h"

#include <algorithm>

namespace DebugDump {

std::string hexText(std::span<const std::uint8_t> bytes, std::uint32_t alignment) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // Three characters for each byte and one for each full line: 40 bytes at alignment 16 take 120
    // + 2. The max keeps the divisor from being 0.
    text.reserve(bytes.size() * 3 + bytes.size() / std::max<std::uint32_t>(alignment, 1));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
        text += ' ';
        if (alignment != 0 && (i + 1) % alignment == 0)
            text += '\n';
    }
    return text;
}

std::vector<std::string> textPieces(std::span<const std::uint8_t> bytes, std::uint32_t alignment) {
    if (alignment == 0)
        return {std::string(bytes.begin(), bytes.end())};
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start < bytes.size(); start += alignment) {
        const std::size_t end = std::min<std::size_t>(start + alignment, bytes.size());
        pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                            bytes.begin() + static_cast<std::ptrdiff_t>(end));
        // A shorter last piece gets its line break too, unlike the last line of hexText.
        pieces.back() += '\n';
    }
    return pieces;
}

} // namespace DebugDump
