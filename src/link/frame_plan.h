#pragma once

#include <cstdint>
#include <functional>

class ProgressSink;

// Splits a block of `length` bytes into frames of `frameSize` and runs
// transferFrame(offset, count) for each, in order, stopping at the first
// non-zero result, which it returns. An attached gauge gets the number of
// full frames as its range (when there is at least one), each full frame's
// number before it goes, and 0 at the end, when it is detached; one pending
// user-interface event is processed before every frame. Used by the serial
// and the LAN block operations alike.
int transferInFrames(std::uint32_t length, std::uint16_t frameSize, ProgressSink* sink,
                     const std::function<int(std::uint32_t offset, std::uint16_t count)>& transferFrame);
