/*
 * Picks the data size of a frame and cuts a block into frames of that size. transferInFrames works
 * with offsets alone and leaves the sending to its callback; a null sink merely drops the gauge
 * and the event handling.
 */
#include "link/frame_plan.h"

#include "app/progress_sink.h"
#include "link/frame_codec.h"

namespace {

bool gaugeAttached(ProgressSink* sink) {
    return sink && sink->gaugeAttached();
}

void pump(ProgressSink* sink) {
    if (sink)
        sink->pumpEvents();
}

bool isPanelOwnBank(std::uint8_t bank) {
    return bank == registerBank || bank == voiceMemoryBank || bank == panelMemoryBank;
}

} // namespace

std::uint16_t blockFrameSize(const FrameSizeRules& rules, const FrameSizeFlags& flags, std::uint8_t bank) {
    std::uint16_t size = 66;
    if (rules.releaseFrames && flags.releaseFlag && isPanelOwnBank(bank))
        size = 100;
    if (flags.use128ByteFrames)
        size = 128;
    // Over the LAN rules a set highSpeed changes nothing, and 128 or 66 stands.
    if (rules.highSpeedFrames && flags.highSpeed)
        size = 768;
    return size;
}

int transferInFrames(std::uint32_t length, std::uint16_t frameSize, ProgressSink* sink,
                     const std::function<int(std::uint32_t offset, std::uint16_t count)>& transferFrame) {
    if (frameSize == 0)
        return -1;
    // 150 bytes in frames of 66 give two full frames at offsets 0 and 66, then 18 bytes at 132.
    // Length 0 sends nothing and returns 0.
    const std::uint32_t fullFrames = length / frameSize;
    const std::uint16_t remainder = static_cast<std::uint16_t>(length % frameSize);
    if (fullFrames > 0 && gaugeAttached(sink))
        sink->setRange(static_cast<int>(fullFrames));

    int result = 0;
    for (std::uint32_t i = 0; i < fullFrames && result == 0; ++i) {
        pump(sink);
        if (gaugeAttached(sink))
            sink->setGauge(static_cast<int>(i + 1));
        result = transferFrame(i * frameSize, frameSize);
    }
    if (result == 0 && remainder != 0) {
        pump(sink);
        result = transferFrame(fullFrames * frameSize, remainder);
    }

    // Reached after a failed frame too, so the gauge is released either way.
    if (gaugeAttached(sink)) {
        sink->setGauge(0);
        sink->detachGauge();
    }
    return result;
}
