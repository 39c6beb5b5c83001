#pragma once

#include "window_fixture.h"

#include "app/clock.h"
#include "link/panel_link.h"
#include "ui/event_pump.h"

#include <cstdint>

// The pauses take no wall time, but the window processes what is pending at each.
class InstantPumpingClock : public Clock {
  public:
    void sleep(unsigned milliseconds) override {
        processOnePendingEvent();
        now_ += milliseconds;
    }
    std::uint64_t nowMs() override { return now_; }

  private:
    std::uint64_t now_ = 0;
};

// A window whose procedures run on the instant clock, the link reporting to
// nobody between tests.
class InstantClockWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        installClock(&clock_);
        panelLink().setProgressSink(nullptr);
    }
    void TearDown() override {
        WindowTest::TearDown();
        panelLink().setProgressSink(nullptr);
        installClock(nullptr);
    }

    InstantPumpingClock clock_;
};
