/*
 * Carries the network board's settings between the settings file and the link. Text is UTF-8 in
 * the settings but one byte per character in the link, so host and user name pass through
 * narrowToLowBytes on the way in. The remaining functions are stateless helpers for typed text.
 */
#include "net/lan_settings.h"

#include "app/settings.h"
#include "link/lan_link.h"

#include <cctype>
#include <climits>

void loadLanLinkSettings(LanLink& link) {
    const Settings settings(Settings::lanApp);
    // Read as a long so that the range can be tested below: a port that does not fit an int
    // becomes 0 instead of being cut to another number.
    const long port = settings.readInt(LanSettingsKey::port, 0);
    link.setBoard(narrowToLowBytes(settings.readText(LanSettingsKey::host)),
                  port >= INT_MIN && port <= INT_MAX ? static_cast<int>(port) : 0, std::string());
    link.setUserName(narrowToLowBytes(settings.readText(LanSettingsKey::userName)));
    link.setLoginNeeded(settings.readText(LanSettingsKey::interfaceKind) == "1");
}

void saveInterfaceKind(LanLink& link, bool newerBoard) {
    link.setLoginNeeded(newerBoard);
    Settings settings(Settings::lanApp);
    settings.writeText(LanSettingsKey::interfaceKind, newerBoard ? "1" : "0");
    settings.flush();
}

namespace {

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::string narrowToLowBytes(std::string_view utf8) {
    std::string narrow;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // A continuation byte without a lead counts as a character of length 1.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        unsigned codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
        std::size_t next = i + 1;
        // Stops at the first byte that is no continuation, so a cut sequence does not swallow the
        // next character.
        for (; next < utf8.size() && next < i + length && isContinuationByte(utf8[next]); ++next)
            codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[next]) & 0x3Fu);
        // C3 A9 gives 0xE9; U+20AC keeps only 0xAC.
        narrow.push_back(static_cast<char>(codePoint & 0xFF));
        i = next;
    }
    return narrow;
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (char byte : utf8)
        if (!isContinuationByte(static_cast<unsigned char>(byte)))
            ++count;
    return count;
}

// Skips leading white space, takes one sign and stops at the first non-digit: " -12ab" gives -12.
int decimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value <= INT_MAX; ++i)
        value = value * 10 + (text[i] - '0');
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(negative ? -value : value);
}
