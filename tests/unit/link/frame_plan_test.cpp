/*
 * Pins how a block is cut into frames and how progress is reported on the way. plan() runs
 * transferInFrames with a callback that records each offset and count and can fail at a chosen
 * frame; the tests compare this record with the gauge and event calls seen by the scripted sink.
 */
#include "link/frame_plan.h"

#include "support/scripted_sink.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Frames = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

struct PlannedRun {
    int result;
    Frames frames;
};

PlannedRun plan(std::uint32_t length, std::uint16_t size, ProgressSink* sink, int failingFrame = -1) {
    PlannedRun run{0, {}};
    run.result = transferInFrames(length, size, sink, [&](std::uint32_t offset, std::uint16_t count) {
        run.frames.emplace_back(offset, count);
        // The frame is already recorded, so size minus one is its zero-based index; the default of
        // -1 matches no frame.
        return static_cast<int>(run.frames.size()) - 1 == failingFrame ? -1 : 0;
    });
    return run;
}

TEST(TransferInFrames, FullFramesThenRemainderWithGaugeRangeAndSteps) {
    ScriptedSink sink;
    sink.attachGauge();
    const PlannedRun run = plan(200, 66, &sink);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.frames, (Frames{{0, 66}, {66, 66}, {132, 66}, {198, 2}}));
    // 200 = 3 * 66 + 2: the range counts the full frames only, and the remainder adds no step
    // before the gauge returns to 0.
    EXPECT_EQ(sink.gaugeRanges(), std::vector<int>{3});
    EXPECT_EQ(sink.gaugeValues(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(sink.gaugeAttached());
    EXPECT_EQ(sink.pumpCount(), 4) << "one event before every frame";
}

TEST(TransferInFrames, BlockShorterThanAFrameLeavesTheRangeAlone) {
    ScriptedSink sink;
    sink.attachGauge();
    const PlannedRun run = plan(10, 66, &sink);
    EXPECT_EQ(run.frames, (Frames{{0, 10}}));
    EXPECT_TRUE(sink.gaugeRanges().empty());
    EXPECT_EQ(sink.gaugeValues(), std::vector<int>{0});
    EXPECT_FALSE(sink.gaugeAttached());
}

TEST(TransferInFrames, StopsAtTheFirstFailedFrameAndStillDetaches) {
    ScriptedSink sink;
    sink.attachGauge();
    const PlannedRun run = plan(200, 66, &sink, 1);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.frames, (Frames{{0, 66}, {66, 66}}));
    // The failing second frame still steps the gauge to 2 before the reset.
    EXPECT_EQ(sink.gaugeValues(), (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(sink.gaugeAttached());
}

TEST(TransferInFrames, WithoutAttachedGaugeOrSinkOnlyTransfers) {
    ScriptedSink sink;
    // 132 is exactly two frames, so no empty remainder frame may follow.
    EXPECT_EQ(plan(132, 66, &sink).frames, (Frames{{0, 66}, {66, 66}}));
    EXPECT_TRUE(sink.gaugeValues().empty());
    EXPECT_EQ(sink.pumpCount(), 2);

    EXPECT_EQ(plan(132, 66, nullptr).result, 0);
    EXPECT_TRUE(plan(0, 66, nullptr).frames.empty());
    EXPECT_NE(plan(10, 0, nullptr).result, 0) << "a zero frame size is refused, not divided by";
}

} // namespace
