/*
 * Parses what was typed, without messages: a number that cannot be read gives nullopt and the
 * caller words the refusal. Both number parsers test the characters first, then convert through
 * parseNumber. For a hexadecimal write, collectLines joins the lines and hexBytes cuts the result
 * into bytes.
 */
#include "service/debug_input.h"

#include <charconv>

namespace DebugInput {
namespace {

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Empty text fails, whatever the test.
bool allOf(std::string_view text, bool (*test)(char)) {
    for (char c : text)
        if (!test(c))
            return false;
    return !text.empty();
}

std::optional<std::uint32_t> parseNumber(std::string_view text, int base) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // An overflow sets error; an end short of the text means a character the base does not allow.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::uint8_t hexValue(char c) {
    if (isDecimalDigit(c))
        return static_cast<std::uint8_t>(c - '0');
    // The bit 0x20 makes a letter lower case: 'C' becomes 'c', and 99 - 97 + 10 is 12. Only valid
    // for characters that passed isHexDigit.
    return static_cast<std::uint8_t>((c | 0x20) - 'a' + 10);
}

} // namespace

std::optional<std::uint32_t> parseAddress(std::string_view text) {
    // "1000" is decimal, "10F0" hexadecimal. 4294967296 is refused and not tried again as
    // hexadecimal.
    if (allOf(text, isDecimalDigit))
        return parseNumber(text, 10);
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    // A bare "0x" is empty by now and is refused.
    if (!allOf(text, isHexDigit))
        return std::nullopt;
    return parseNumber(text, 16);
}

std::optional<std::uint32_t> parseDecimalField(std::string_view text, std::uint32_t max) {
    if (text.empty())
        return 0;
    if (!allOf(text, isDecimalDigit))
        return std::nullopt;
    const std::optional<std::uint32_t> value = parseNumber(text, 10);
    if (!value || *value > max)
        return std::nullopt;
    return value;
}

std::string collectLines(std::string_view dump) {
    std::string collected;
    while (!dump.empty()) {
        const std::size_t end = dump.find('\n');
        std::string_view line = dump.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty()) {
            collected += line;
            // The blank keeps digits of neighbouring lines apart: "1" above "2" gives no byte
            // instead of 0x12.
            collected += ' ';
        }
        if (end == std::string_view::npos)
            break;
        dump.remove_prefix(end + 1);
    }
    return collected;
}

std::vector<std::uint8_t> hexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (isHexDigit(text[i]) && isHexDigit(text[i + 1])) {
            bytes.push_back(static_cast<std::uint8_t>(hexValue(text[i]) << 4 | hexValue(text[i + 1])));
            i += 2;
        } else {
            // Moves on by one character only: "ABC D1" gives AB, drops C and the blank, then gives
            // D1.
            ++i;
        }
    }
    return bytes;
}

} // namespace DebugInput
