/*
 * Checks the program-wide clock through its free functions, on a ManualClock and on the real one.
 * The installed clock is shared state, so a test that installs its own has to put the default
 * back.
 */
#include "app/clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Clock, ManualClockTakesNoWallTimeAndCountsSleeps) {
    ManualClock manual;
    installClock(&manual);
    sleepMs(40000);
    sleepMs(20);
    EXPECT_EQ(manual.totalSlept(), 40020u);
    EXPECT_EQ(nowMs(), 40020u);
    // `manual` is about to go out of scope and must not stay installed.
    installClock(nullptr);
}

TEST(Clock, RealClockAdvances) {
    auto before = nowMs();
    sleepMs(5);
    EXPECT_GE(nowMs() - before, 5u);
}

// Descriptor waits stay real on every clock: the time-outs are the device's.
TEST(Clock, DescriptorWaitTellsReadyTimedOutAndHungUp) {
    ManualClock manual;
    installClock(&manual);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(waitForDescriptor(pipeEnds[0], Readiness::Readable, 5), WaitOutcome::TimedOut);
    EXPECT_EQ(waitForDescriptor(pipeEnds[1], Readiness::Writable, 5), WaitOutcome::Ready);
    const char byte = 'x';
    ASSERT_EQ(::write(pipeEnds[1], &byte, 1), 1);
    EXPECT_EQ(waitForDescriptor(pipeEnds[0], Readiness::Readable, 1000), WaitOutcome::Ready);
    char got = 0;
    // The byte has to be drained first: the closed pipe below should report a hang-up with no data
    // left to read.
    ASSERT_EQ(::read(pipeEnds[0], &got, 1), 1);
    ::close(pipeEnds[1]);
    EXPECT_EQ(waitForDescriptor(pipeEnds[0], Readiness::Readable, 1000), WaitOutcome::HungUp);
    ::close(pipeEnds[0]);
    EXPECT_EQ(waitForDescriptor(-1, Readiness::Readable, 5), WaitOutcome::Failed);
    // None of the waits above may be counted as sleep on the installed clock.
    EXPECT_EQ(manual.totalSlept(), 0u);
    installClock(nullptr);
}
