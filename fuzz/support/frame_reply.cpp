/*
 * Puts one read or write frame through FrameExchange over a FuzzByteStream; the input's first
 * three bytes choose direction, scramble, brand and length, and the rest are the device's replies.
 */
#include "frame_reply.h"

#include "fuzz_support.h"
#include "images/brand_table.h"

#include <vector>

namespace {

// Longer than the longest frame the link sends (768 data bytes at 115200 baud).
constexpr std::uint16_t longestFrame = 1024;

} // namespace

int fuzzFrameReply(const FrameRules& rules, const std::uint8_t* data, std::size_t size) {
    useInstantClock();
    if (size < 3)
        return 0;
    const bool write = data[0] & 1;
    const bool positionScramble = data[0] & 2;
    selectBrand((data[0] >> 2) % ImageCatalogue::brandCount);
    // The modulus is one above the limit, so 1024 itself can occur and 0x04 0x01 (1025) wraps to
    // an empty frame.
    const auto length = static_cast<std::uint16_t>((data[1] << 8 | data[2]) % (longestFrame + 1));
    FuzzByteStream stream({data + 3, size - 3});
    LinkTrace trace;
    LinkError lastError;
    FrameExchange frames(rules, trace, lastError);
    std::vector<std::uint8_t> bytes(length, 0x5A);
    if (write)
        frames.write(&stream, bytes.data(), 0x1234, length, 255, 1, positionScramble);
    else
        frames.read(&stream, bytes.data(), 0x1234, length, 255, 1, positionScramble);
    return 0;
}
