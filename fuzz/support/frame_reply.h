#pragma once

#include "link/frame_exchange.h"

#include <cstddef>
#include <cstdint>

// One read or write frame over a byte stream whose device answers with the
// input after its first three bytes: which frame (read or write, length,
// position scramble) and the brand whose link key is in use.
int fuzzFrameReply(const FrameRules& rules, const std::uint8_t* data, std::size_t size);
