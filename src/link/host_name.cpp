/*
 * Recognises host names under "invalid" by comparing the end of the name, ignoring case and one
 * trailing dot.
 */
#include "link/host_name.h"

#include <algorithm>
#include <cctype>

bool isReservedInvalidName(std::string_view host) {
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    constexpr std::string_view domain = "invalid";
    if (host.size() < domain.size())
        return false;
    const std::string_view last = host.substr(host.size() - domain.size());
    const bool sameLetters = std::equal(last.begin(), last.end(), domain.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    // The name must be the bare domain or have a dot before it: "board.INVALID." matches,
    // "notinvalid" does not.
    return sameLetters && (host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.');
}
