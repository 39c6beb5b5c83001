#pragma once

#include <cstdint>
#include <functional>

class ProgressSink;

// The frame-size flags of the link: release 3.0 or later identified, the
// 128-byte flag, the high-speed switch.
struct FrameSizeFlags {
    bool releaseFlag = false;
    bool use128ByteFrames = false;
    bool highSpeed = false;
};

// Which of the larger frames a transport knows: the serial line has them
// all, the LAN only the 128-byte frames.
struct FrameSizeRules {
    bool releaseFrames;   // 100 bytes for banks 0, 254 and 255 once release 3.0 or later is known
    bool highSpeedFrames; // 768 bytes after the high-speed switch
};
inline constexpr FrameSizeRules serialFrameSizes{.releaseFrames = true, .highSpeedFrames = true};
inline constexpr FrameSizeRules lanFrameSizes{.releaseFrames = false, .highSpeedFrames = false};

// Data bytes per frame of a block of this bank: 66; 100 (release flag, the
// panel's own banks); 128 (128-byte flag); 768 (high speed); each later rule
// overriding the earlier ones.
std::uint16_t blockFrameSize(const FrameSizeRules& rules, const FrameSizeFlags& flags, std::uint8_t bank);

// Splits a block of `length` bytes into frames of `frameSize` and runs
// transferFrame(offset, count) for each, in order, stopping at the first
// non-zero result, which it returns. An attached gauge gets the number of
// full frames as its range (when there is at least one), each full frame's
// number before it goes, and 0 at the end, when it is detached; one pending
// user-interface event is processed before every frame. Used by the serial
// and the LAN block operations alike.
int transferInFrames(std::uint32_t length, std::uint16_t frameSize, ProgressSink* sink,
                     const std::function<int(std::uint32_t offset, std::uint16_t count)>& transferFrame);
