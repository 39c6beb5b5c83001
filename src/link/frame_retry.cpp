#include "link/frame_retry.h"

RetryOutcome retryFrame(std::uint8_t attempts, const RetryRules& rules, const std::function<bool()>& attempt,
                        const std::function<bool()>& recover) {
    for (std::uint8_t tried = 1;; ++tried) {
        if (attempt())
            return RetryOutcome::Done;
        const bool last = tried >= attempts;
        if (last && !rules.recoverAfterLastAttempt)
            return RetryOutcome::AttemptsSpent;
        const bool recovered = recover();
        if (last)
            return RetryOutcome::AttemptsSpent;
        if (!recovered && rules.stopWhenRecoveryFails)
            return RetryOutcome::RecoveryFailed;
    }
}
