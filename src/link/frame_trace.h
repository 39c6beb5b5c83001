#pragma once

#include "link/link_error.h"
#include "link/support_trace.h"

#include <cstdint>
#include <span>
#include <string_view>

// The support trace's two lines of one frame exchange: the request as it
// goes out and the answer as it came back (or why none did), both decoded.
// Nothing is formatted while the trace is off.
class FrameTrace {
  public:
    FrameTrace(TraceTransport transport, std::string_view what, TraceHeader header, std::size_t length)
        : transport_(transport), what_(what), header_(header), length_(length) {}

    void request(std::span<const std::uint8_t> data = {}) const;
    // The answer's data (read data, an acknowledge) when it came; `detail` says more on a failure.
    void answer(unsigned waitMs, LinkErrorKind result, std::string_view detail,
                std::span<const std::uint8_t> data = {}) const;

  private:
    TraceTransport transport_;
    std::string_view what_;
    TraceHeader header_;
    std::size_t length_;
};

// The two lines of a raw packet (boot loaders, the modem's text command, the
// older board's loader): what went out, and what came back within the wait.
void traceRawOut(TraceTransport transport, std::string_view what, std::span<const std::uint8_t> data,
                 std::string_view maskedBecause = {});
// `received` is the count read, negative on an error of the line.
void traceRawIn(TraceTransport transport, std::size_t asked, unsigned waitMs, long received,
                const std::uint8_t* data);
