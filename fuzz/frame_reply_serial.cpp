// The panel's answers to read and write frames on the serial line.
#include "support/frame_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzFrameReply(serialFrameRules, data, size);
}
