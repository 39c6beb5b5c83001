/*
 * Repeats an attempt until it succeeds or the rules end it, with a recovery between tries.
 */
#include "link/frame_retry.h"

#include "link/support_trace.h"

#include <algorithm>

namespace {

// One attempt, its number on the support trace's lines.
bool tryOnce(std::uint8_t tried, std::uint8_t attempts, const std::function<bool()>& attempt) {
    // Shows at least 1, as retryFrame tries once even for 0 attempts.
    const TraceAttempt traced(tried, std::max<int>(attempts, 1));
    return attempt();
}

} // namespace

RetryOutcome retryFrame(std::uint8_t attempts, const RetryRules& rules, const std::function<bool()>& attempt,
                        const std::function<bool()>& recover) {
    for (std::uint8_t tried = 1;; ++tried) {
        if (tryOnce(tried, attempts, attempt))
            return RetryOutcome::Done;
        const bool last = tried >= attempts;
        if (last && !rules.recoverAfterLastAttempt)
            return RetryOutcome::AttemptsSpent;
        // After the last attempt this runs for its effect alone: the outcome is AttemptsSpent
        // whatever it returns. Three failing attempts mean two recoveries, or three with
        // recoverAfterLastAttempt.
        const bool recovered = recover();
        if (last)
            return RetryOutcome::AttemptsSpent;
        if (!recovered && rules.stopWhenRecoveryFails)
            return RetryOutcome::RecoveryFailed;
    }
}
