#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The older network board's answers during its update, as received: the
// bytes and the count the link reported (-1 when none came in time, fewer
// than asked when the board closed the connection).
namespace OlderBoardAnswer {

inline constexpr std::size_t queryLength = 14;
inline constexpr std::size_t acknowledgementLength = 4;
inline constexpr std::size_t identityLength = 6;
using Identity = std::array<std::uint8_t, identityLength>;

// The six identity bytes from byte 7 of a whole query answer whose last byte
// is the sum of the others; none otherwise.
std::optional<Identity> identityOf(std::span<const std::uint8_t> answer);

// All four bytes came and the last is the phase's running sum.
bool acknowledges(std::span<const std::uint8_t> answer, long received, std::uint8_t sum);

// The answer to the switch-over command: 0xAA, or the board closed the
// connection as it switched over; anything else refuses.
enum class SwitchOver { Answered, Closed, Refused };
SwitchOver switchOverOf(std::span<const std::uint8_t> answer, long received);

} // namespace OlderBoardAnswer
