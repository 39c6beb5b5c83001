#pragma once

#include <cstdint>
#include <functional>

// How a transport gets its line back between the attempts of a frame.
struct RetryRules {
    // The serial link drops and reopens its port after every failed attempt,
    // the last one included; the LAN reconnects only before another attempt.
    bool recoverAfterLastAttempt;
    // The LAN gives up at once when the reconnection fails; the serial link
    // just lets the next attempt fail on the closed port.
    bool stopWhenRecoveryFails;
};

inline constexpr RetryRules serialRetryRules{.recoverAfterLastAttempt = true, .stopWhenRecoveryFails = false};
inline constexpr RetryRules lanRetryRules{.recoverAfterLastAttempt = false, .stopWhenRecoveryFails = true};

enum class RetryOutcome {
    Done,           // an attempt succeeded
    AttemptsSpent,  // every attempt failed: the caller sets its error flag
    RecoveryFailed, // the line could not be had back
};

// Runs attempt() up to `attempts` times (at least once) until it returns
// true, calling recover() between attempts as the rules say; recover()
// returns whether the line is back.
RetryOutcome retryFrame(std::uint8_t attempts, const RetryRules& rules, const std::function<bool()>& attempt,
                        const std::function<bool()>& recover);
