// Answers to the extended read (24-bit addresses of the GSM communicator),
// on the serial line and through the network board. Input: the line, the
// brand and the data length asked, then the answer.
#include "images/brand_table.h"
#include "link/frame_exchange.h"
#include "support/fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    useInstantClock();
    if (size < 2)
        return 0;
    const FrameRules& rules = data[0] & 1 ? lanFrameRules : serialFrameRules;
    selectBrand((data[0] >> 1) % ImageCatalogue::brandCount);
    // The block read asks for 20 bytes a frame; the header's count byte holds up to 255 - 8.
    const std::uint16_t length = data[1];
    FuzzByteStream stream({data + 2, size - 2});
    LinkTrace trace;
    LinkError lastError;
    FrameExchange frames(rules, trace, lastError);
    std::vector<std::uint8_t> destination(length);
    frames.readExtended(&stream, destination.data(), 0x123456, length, 0x42);
    return 0;
}
