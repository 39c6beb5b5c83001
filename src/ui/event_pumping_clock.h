#pragma once

#include "app/clock.h"

// The program's clock: a pause or a wait for the link keeps the window alive
// by processing pending events in slices of at most sliceMs, so even a 40 s
// wait never freezes it. A handler reached this way runs nested inside the
// procedure that waits; the frame refuses to start a second procedure there.
// On a worker thread a pause or a wait is a plain one.
class EventPumpingClock : public Clock {
  public:
    static constexpr unsigned sliceMs = 10;

    void sleep(unsigned milliseconds) override;
    std::uint64_t nowMs() override;
    // A descriptor that becomes ready ends the wait at once, not at the end of a slice.
    WaitOutcome waitFor(int descriptor, Readiness readiness, unsigned timeoutMs) override;
};
