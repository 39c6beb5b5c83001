#pragma once

#include "link/byte_stream.h"
#include "link/link_error.h"
#include "link/link_trace.h"
#include "link/support_trace.h"

#include <cstdint>
#include <span>

// What differs between the serial line and the LAN in one frame exchange.
struct FrameRules {
    unsigned replyTimeoutMs;         // base time-out of a read's or a write's answer
    unsigned extendedReplyTimeoutMs; // base time-out of an extended read's answer
    bool extendedReadsScrambled;     // the LAN carries extended reads as they are
    bool extendedReadFollowsBrand;   // header byte 2: brandPage + 6 on the serial line, 6 on the LAN
    TraceTransport transport;        // how the support trace names the line
};

inline constexpr FrameRules serialFrameRules{.replyTimeoutMs = 1200,
                                             .extendedReplyTimeoutMs = 1000,
                                             .extendedReadsScrambled = true,
                                             .extendedReadFollowsBrand = true,
                                             .transport = TraceTransport::Serial};
inline constexpr FrameRules lanFrameRules{.replyTimeoutMs = 5000,
                                          .extendedReplyTimeoutMs = 5000,
                                          .extendedReadsScrambled = false,
                                          .extendedReadFollowsBrand = false,
                                          .transport = TraceTransport::Lan};

// One frame of the panel's protocol over a byte stream, serial or LAN: wait
// 3 ms before a read, build the header, discard stale input, scramble with
// the current brand's link key, send, receive the answer within the frame's
// time-out (plus 10 ms per byte asked), unscramble and check its sum. Data
// reach the destination only when the sum matched. Each exchange goes into
// the trace and the support trace; a failed one also into lastError.
class FrameExchange {
  public:
    FrameExchange(const FrameRules& rules, LinkTrace& trace, LinkError& lastError)
        : rules_(rules), trace_(trace), lastError_(lastError) {}

    // None on success. A null or closed stream fails at once with NotOpen.
    LinkErrorKind read(ByteStream* stream, std::uint8_t* destination, std::uint32_t address,
                       std::uint16_t length, std::uint8_t bank, std::uint8_t page, bool positionScramble);
    LinkErrorKind write(ByteStream* stream, const std::uint8_t* data, std::uint32_t address,
                        std::uint16_t length, std::uint8_t bank, std::uint8_t page, bool positionScramble);
    // Asks for length + 8 bytes and keeps the last `length` of them.
    LinkErrorKind readExtended(ByteStream* stream, std::uint8_t* destination, std::uint32_t address,
                               std::uint16_t length, std::uint8_t device);

  private:
    // Sends the request and receives exactly reply.size() bytes; None or why not.
    LinkErrorKind exchange(ByteStream* stream, std::span<std::uint8_t> request, std::span<std::uint8_t> reply,
                           unsigned timeoutMs, bool scrambled, bool positionScramble, std::string& detail);
    LinkErrorKind finish(TraceEntry entry, LinkErrorKind result, std::string detail);

    const FrameRules& rules_;
    LinkTrace& trace_;
    LinkError& lastError_;
};
