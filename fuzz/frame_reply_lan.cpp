// The panel's answers to read and write frames through the network board.
#include "support/frame_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzFrameReply(lanFrameRules, data, size);
}
