/*
 * Converts between byte buffers and hexadecimal text and computes the one-byte frame sum. The two
 * hex functions are inverses: what toHex writes, parseHex reads back.
 */
#include "sim/bytes.h"

#include <cctype>
#include <cstdio>

namespace sim {

std::uint8_t sum8(const std::uint8_t* data, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += data[i];
    return static_cast<std::uint8_t>(sum);
}

std::string toHex(const Bytes& data) {
    std::string text;
    text.reserve(data.size() * 3);
    // Room for a blank, two digits and the terminating zero that snprintf adds.
    char digits[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(digits, sizeof digits, i ? " %02x" : "%02x", data[i]);
        text += digits;
    }
    return text;
}

static int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<Bytes> parseHex(std::string_view text) {
    Bytes bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        // A lone digit at the end fails here; a blank inside a pair, as in "3 0", fails below
        // because digitValue gives -1. Empty or blank text gives an empty result, not nullopt.
        if (i + 1 >= text.size())
            return std::nullopt;
        int high = digitValue(text[i]);
        int low = digitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

} // namespace sim
