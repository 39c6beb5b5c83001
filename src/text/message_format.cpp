/*
 * Fills printf placeholders from typed values without trusting the text to match them. Each
 * placeholder is taken apart, then a new format is built whose length modifier fits the type
 * really passed, so a wrong letter in a translation changes the look but not the memory read. Text
 * values bypass printf and are padded by character. What cannot be filled stays in the message as
 * written.
 */
#include "text/message_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

// Up to four bytes the value is read again as a 32-bit signed one, as printf would do for %d:
// 4294967295 becomes -1.
long long FormatArgument::asSigned() const {
    switch (kind_) {
    case Kind::Signed:
        return signed_;
    case Kind::Unsigned:
        return bytes_ <= 4 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(unsigned_))
                           : static_cast<long long>(unsigned_);
    case Kind::Real:
        if (std::isnan(real_))
            return 0;
        if (real_ <= static_cast<double>(std::numeric_limits<long long>::min()))
            return std::numeric_limits<long long>::min();
        // The maximum rounds up to 2^63 as a double, which no longer fits, so equality must be
        // caught too. Casting a value out of range would be undefined.
        if (real_ >= static_cast<double>(std::numeric_limits<long long>::max()))
            return std::numeric_limits<long long>::max();
        return static_cast<long long>(real_);
    case Kind::Text:
        break;
    }
    return 0;
}

// The counterpart for %u and %x: a four-byte -1 becomes 4294967295 and not the 64-bit value, so %x
// shows eight digits. Reals take the limits of asSigned.
unsigned long long FormatArgument::asUnsigned() const {
    switch (kind_) {
    case Kind::Unsigned:
        return unsigned_;
    case Kind::Signed:
        return bytes_ <= 4 ? static_cast<std::uint32_t>(signed_) : static_cast<unsigned long long>(signed_);
    case Kind::Real:
        return static_cast<unsigned long long>(asSigned());
    case Kind::Text:
        break;
    }
    return 0;
}

double FormatArgument::asReal() const {
    switch (kind_) {
    case Kind::Signed:
        return static_cast<double>(signed_);
    case Kind::Unsigned:
        return static_cast<double>(unsigned_);
    case Kind::Real:
        return real_;
    case Kind::Text:
        break;
    }
    return 0;
}

namespace {

// Width and precision above this are not real texts but typing errors; they
// are kept as written rather than padding a message to megabytes.
constexpr std::size_t maxFieldDigits = 3;

struct Placeholder {
    std::string flags;
    std::string width;
    std::string precision; // empty, or "." and its digits
    char conversion = 0;
    std::size_t length = 0; // characters of the placeholder in the text
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the placeholder starting at the '%' at text[start]; false when it is
// not one this fills.
bool readPlaceholder(std::string_view text, std::size_t start, Placeholder& out) {
    std::size_t i = start + 1;
    // Takes the longest run of accepted characters and moves i past it; an empty run is fine,
    // since every part before the conversion is optional.
    auto take = [&](auto accept) {
        std::size_t from = i;
        while (i < text.size() && accept(text[i]))
            ++i;
        return std::string(text.substr(from, i - from));
    };
    out.flags = take([](char c) { return std::string_view("-+ #0").find(c) != std::string_view::npos; });
    out.width = take(isDigit);
    if (i < text.size() && text[i] == '.') {
        const std::size_t dot = i++;
        take(isDigit);
        out.precision = std::string(text.substr(dot, i - dot));
    }
    // Length modifiers are skipped and not stored; fill adds the one that fits the value.
    take([](char c) { return std::string_view("hlLjzt").find(c) != std::string_view::npos; });
    if (out.width.size() > maxFieldDigits || out.precision.size() > maxFieldDigits + 1 || i >= text.size())
        return false;
    out.conversion = text[i];
    // Forms such as "%*d", "%n" and "%p" end here, because they would need an extra value or a
    // pointer.
    if (std::string_view("diouxXcsfFeEgGaA").find(out.conversion) == std::string_view::npos)
        return false;
    out.length = i + 1 - start;
    return true;
}

// The first call only measures, the second prints. The extra character is for the terminator and
// is cut off again. The format must hold exactly one conversion, and it must fit T.
template <typename T> std::string printOne(const std::string& format, T value) {
    int size = std::snprintf(nullptr, 0, format.c_str(), value);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte begins a character.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// Precision and width of %s counted in characters, not UTF-8 bytes, so that
// accented texts line up like plain ones.
std::string padText(std::string_view text, const Placeholder& p) {
    if (p.precision.size() > 0) {
        std::size_t limit = p.precision.size() > 1 ? std::stoul(p.precision.substr(1)) : 0;
        std::size_t characters = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The count rises only at first bytes, and the cut falls before the character that
            // exceeds the limit, so no character is split. A lone "." means a limit of 0.
            if (startsCharacter(text[i]) && characters++ == limit) {
                text = text.substr(0, i);
                break;
            }
        }
    }
    std::size_t characters = 0;
    for (char byte : text)
        characters += startsCharacter(byte);
    // readPlaceholder allows at most three digits, so stoul cannot overflow. "%6s" with "città"
    // adds one blank: five characters, although six bytes.
    std::size_t width = p.width.empty() ? 0 : std::stoul(p.width);
    std::string padding(width > characters ? width - characters : 0, ' ');
    bool leftAlign = p.flags.find('-') != std::string::npos;
    return leftAlign ? std::string(text) + padding : padding + std::string(text);
}

std::string decimalText(const FormatArgument& argument) {
    switch (argument.kind()) {
    case FormatArgument::Kind::Signed:
        return std::to_string(argument.asSigned());
    case FormatArgument::Kind::Unsigned:
        return std::to_string(argument.asUnsigned());
    case FormatArgument::Kind::Real:
        return printOne("%g", argument.asReal());
    case FormatArgument::Kind::Text:
        break;
    }
    return std::string(argument.asText());
}

std::string fill(const Placeholder& p, const FormatArgument& argument) {
    // A text is shown as text whatever the conversion letter, so "%d" with "abc" gives "abc".
    if (argument.kind() == FormatArgument::Kind::Text)
        return padText(argument.asText(), p);
    std::string printfFormat = "%" + p.flags + p.width + p.precision;
    switch (p.conversion) {
    case 's':
        return padText(decimalText(argument), p);
    case 'd':
    case 'i':
        // The "ll" matches the long long that is passed: "%05d" with 42 is printed through
        // "%05lld" as "00042".
        return printOne(printfFormat + "lld", argument.asSigned());
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return printOne(printfFormat + "ll" + p.conversion, argument.asUnsigned());
    case 'c':
        return printOne(printfFormat + "c", static_cast<int>(argument.asSigned()));
    default:
        // The floating-point letters remain; a whole number is converted first, as printf would
        // misread an integer here.
        return printOne(printfFormat + p.conversion, argument.asReal());
    }
}

} // namespace

// Values are used in order, and surplus ones are ignored. With the single value 7, "%d / %d" gives
// "7 / %d". A literal percent sign should be doubled: in "50% di" the blank counts as a flag, so
// "% d" would take a value.
std::string fillPlaceholders(std::string_view text, std::initializer_list<FormatArgument> arguments) {
    std::string out;
    out.reserve(text.size());
    auto next = arguments.begin();
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Placeholder placeholder;
        if (next == arguments.end() || !readPlaceholder(text, i, placeholder)) {
            // Only the '%' is copied; the rest follows as ordinary characters, and no value is
            // used up.
            out += text[i++];
            continue;
        }
        out += fill(placeholder, *next++);
        i += placeholder.length;
    }
    return out;
}
