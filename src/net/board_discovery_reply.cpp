/*
 * Turns the raw text of a reply into a board entry and keeps the list to one entry per sender. The
 * address is checked first, so a repeated sender's text is not parsed and its first entry stands.
 * Parsing works on a cleaned copy of the text, from which nextField takes views one after another
 * and cut makes the stored strings.
 */
#include "net/board_discovery.h"

#include <algorithm>
#include <utility>

namespace {

// The longest dotted IPv4 address has 15 characters, so the cut leaves it whole and it still
// equals the sender's address when addDiscoveryReply compares them.
constexpr std::size_t ipWidth = 15;
constexpr std::size_t panelVersionWidth = 5;
constexpr std::size_t modelWidth = 6;
constexpr std::size_t descriptionWidth = 49;
constexpr std::size_t boardVersionWidth = 5;
constexpr std::size_t extraWidth = 11;

std::string cut(std::string_view text, std::size_t width) {
    return std::string(text.substr(0, width));
}

// Takes the text up to the next separator and moves past it; the last field
// takes the rest. Missing fields stay empty.
std::string_view nextField(std::string_view& rest, bool last) {
    if (last) {
        return std::exchange(rest, std::string_view());
    }
    const std::size_t separator = rest.find('|');
    const std::string_view field = rest.substr(0, separator);
    // Without the npos case, npos + 1 would wrap to 0 and hand out the same text again.
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    return field;
}

} // namespace

DiscoveredBoard parseDiscoveryReply(std::string_view senderAddress, std::string_view reply) {
    DiscoveredBoard board;
    board.ipAddress = cut(senderAddress, ipWidth);
    // The reply is text: a zero byte ends it.
    reply = reply.substr(0, reply.find('\0'));
    if (reply.starts_with("err"))
        return board;

    std::string text(reply);
    std::erase(text, '\n');
    std::string_view rest = text;
    board.panelVersion = cut(nextField(rest, false), panelVersionWidth);
    board.model = cut(nextField(rest, false), modelWidth);
    board.description = cut(nextField(rest, false), descriptionWidth);
    board.boardVersion = cut(nextField(rest, false), boardVersionWidth);
    // From "1|2|3|4|a|b" this field gets "a|b".
    board.extra = cut(nextField(rest, true), extraWidth);
    return board;
}

bool addDiscoveryReply(std::vector<DiscoveredBoard>& boards, std::string_view senderAddress,
                       std::string_view reply) {
    const bool known = std::any_of(boards.begin(), boards.end(), [&](const DiscoveredBoard& board) {
        return board.ipAddress == senderAddress;
    });
    if (known)
        return false;
    boards.push_back(parseDiscoveryReply(senderAddress, reply));
    return true;
}
