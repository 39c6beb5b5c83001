/*
 * Judges the bytes an older network board sends back, without touching the link or keeping state.
 * Lengths are checked before a byte is looked at, so short answers count as failures, except that
 * a closed connection is an answer of its own to the switch-over.
 */
#include "devices/older_board_answers.h"

#include <algorithm>
#include <numeric>

namespace OlderBoardAnswer {

namespace {

constexpr std::size_t identityFirst = 7;
constexpr std::uint8_t switchedOver = 0xAA;

bool whole(std::span<const std::uint8_t> answer, long received, std::size_t length) {
    return answer.size() == length && received == static_cast<long>(length);
}

} // namespace

std::optional<Identity> identityOf(std::span<const std::uint8_t> answer) {
    if (answer.size() != queryLength)
        return std::nullopt;
    // The sum keeps its low eight bits: bytes adding up to 0x1F4 need a last byte of 0xF4.
    const auto sum = static_cast<std::uint8_t>(std::accumulate(answer.begin(), answer.end() - 1, 0u));
    if (sum != answer.back())
        return std::nullopt;
    Identity identity{};
    std::copy_n(answer.begin() + identityFirst, identityLength, identity.begin());
    return identity;
}

bool acknowledges(std::span<const std::uint8_t> answer, long received, std::uint8_t sum) {
    return whole(answer, received, acknowledgementLength) && answer[3] == sum;
}

SwitchOver switchOverOf(std::span<const std::uint8_t> answer, long received) {
    // Tested first, since whole() would refuse a count of 0.
    if (received == 0)
        return SwitchOver::Closed;
    return whole(answer, received, acknowledgementLength) && answer[3] == switchedOver ? SwitchOver::Answered
                                                                                       : SwitchOver::Refused;
}

} // namespace OlderBoardAnswer
