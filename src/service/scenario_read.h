#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class ProgressSink;
struct ProcedureContext;

// The GSM communicator's scenario exchange on the serial line, outside the
// block protocol: an 8-byte request for a user code, a 22-byte reply.
namespace ScenarioRead {

inline constexpr std::size_t requestSize = 8;
inline constexpr std::size_t replySize = 22;
inline constexpr std::size_t maxCodeLength = 6;
inline constexpr unsigned replyTimeoutMs = 1200;

using Request = std::array<std::uint8_t, requestSize>;

// The request for a code of at most six decimal digits; nullopt for any other text.
std::optional<Request> requestFor(std::string_view code);

// What a reply of `received` bytes says: the scenario's name, or the text to show.
struct ReplyMeaning {
    std::optional<std::string> name; // UTF-8
    std::string message;             // when there is no name
};
ReplyMeaning meaningOf(std::span<const std::uint8_t> reply);

} // namespace ScenarioRead

// "Lettura scenario PYLON": asks the GSM communicator for the scenario
// active for context.scenarioCode over the serial line of the panel link and
// hands its name back in context.scenarioName. Every other outcome is a
// message box. It needs the serial port: refused while LAN mode is on.
// 0 when a name was read.
int readGsmScenario(ProgressSink& sink, ProcedureContext& context);
