/*
 * Turns traffic on the line into support trace entries: requests and raw sends become outgoing
 * lines, answers and raw receives incoming ones. Each entry point first asks whether the trace is
 * on, then starts from lineOf(), adds what its own case knows and hands the finished line to
 * supportTrace().
 */
#include "link/frame_trace.h"

#include <algorithm>

namespace {

TraceLine lineOf(TraceDirection direction, TraceTransport transport, std::string_view what,
                 std::size_t length) {
    TraceLine line;
    line.direction = direction;
    line.transport = transport;
    line.what = what;
    line.length = length;
    return line;
}

} // namespace

void FrameTrace::request(std::span<const std::uint8_t> data) const {
    if (!supportTrace().isOn())
        return;
    TraceLine line = lineOf(TraceDirection::Out, transport_, what_, length_);
    line.header = header_;
    line.data = data;
    supportTrace().record(std::move(line));
}

void FrameTrace::answer(unsigned waitMs, LinkErrorKind result, std::string_view detail,
                        std::span<const std::uint8_t> data) const {
    if (!supportTrace().isOn())
        return;
    TraceLine line = lineOf(TraceDirection::In, transport_, what_, length_);
    line.header = header_;
    line.waitMs = waitMs;
    // A failure with a detail reads like "no answer (board silent)"; an empty detail adds no
    // brackets.
    line.outcome = result == LinkErrorKind::None ? "ok" : describe(result);
    if (!detail.empty())
        line.outcome += " (" + std::string(detail) + ")";
    line.data = data;
    supportTrace().record(std::move(line));
}

void traceRawOut(TraceTransport transport, std::string_view what, std::span<const std::uint8_t> data,
                 std::string_view maskedBecause) {
    if (!supportTrace().isOn())
        return;
    TraceLine line = lineOf(TraceDirection::Out, transport, what, data.size());
    line.data = data;
    line.maskedBecause = maskedBecause;
    supportTrace().record(std::move(line));
}

void traceRawIn(TraceTransport transport, std::size_t asked, unsigned waitMs, long received,
                const std::uint8_t* data) {
    if (!supportTrace().isOn())
        return;
    // A failed line counts as 0 bytes, so the span below stays empty; cast directly, a negative
    // count would become a huge size.
    const auto count = static_cast<std::size_t>(std::max(received, 0L));
    TraceLine line = lineOf(TraceDirection::In, transport, "raw", asked);
    line.waitMs = waitMs;
    // The full count is tested before the empty one, so asking for 0 bytes and getting 0 is "ok".
    // With 8 asked and 3 received the outcome is "short (3 of 8 bytes)".
    if (received < 0)
        line.outcome = "line failed";
    else if (count == asked)
        line.outcome = "ok";
    else if (count == 0)
        line.outcome = "nothing came";
    else
        line.outcome = "short (" + std::to_string(count) + " of " + std::to_string(asked) + " bytes)";
    line.data = std::span<const std::uint8_t>(data, count);
    supportTrace().record(std::move(line));
}
