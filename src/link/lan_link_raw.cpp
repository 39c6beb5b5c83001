/*
 * Passes bytes to and from the board's connection unframed, tracing both directions and keeping
 * the reason of a failure in lastError_.
 */
#include "link/lan_link.h"

#include "link/frame_trace.h"

#include <algorithm>

// ---------------------------------------------------------------- raw bytes

long LanLink::sendRaw(const std::uint8_t* bytes, std::size_t count) {
    traceRawOut(TraceTransport::Lan, "raw", std::span(bytes, count));
    const long sent = connection_.send(bytes, count);
    // Only a negative result is an error here; a count is handed on for the caller to compare.
    if (sent < 0)
        lastError_ = LinkError{LinkErrorKind::SendFailed, connection_.lastError()};
    return sent;
}

long LanLink::receive(std::uint8_t* buffer, std::size_t count, long timeoutMicroseconds) {
    // Rounded down to whole milliseconds: 2500 microseconds become 2 ms, and anything below 1000
    // becomes 0.
    const auto timeoutMs = static_cast<unsigned>(std::max(0L, timeoutMicroseconds / 1000));
    const long received = connection_.readFor(buffer, count, timeoutMs);
    traceRawIn(TraceTransport::Lan, count, timeoutMs, received, buffer);
    // A short count is returned only if the board closed the connection, so callers must compare
    // it with count.
    if (received == static_cast<long>(count) || (received >= 0 && connection_.peerClosed()))
        return received;
    lastError_ = received < 0
                     ? LinkError{LinkErrorKind::HungUp, connection_.lastError()}
                     : LinkError{LinkErrorKind::NoAnswer, "answer of " + std::to_string(received) + " of " +
                                                              std::to_string(count) + " bytes within " +
                                                              std::to_string(timeoutMs) + " ms"};
    return -1;
}
