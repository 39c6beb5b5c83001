#include "app/clock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockTakesNoWallTimeAndCountsSleeps) {
    ManualClock manual;
    installClock(&manual);
    sleepMs(40000);
    sleepMs(20);
    EXPECT_EQ(manual.totalSlept(), 40020u);
    EXPECT_EQ(nowMs(), 40020u);
    installClock(nullptr);
}

TEST(Clock, RealClockAdvances) {
    auto before = nowMs();
    sleepMs(5);
    EXPECT_GE(nowMs() - before, 5u);
}
