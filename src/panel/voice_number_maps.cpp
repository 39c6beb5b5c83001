/*
 * Renumbers voice messages through two tables of number ranges, both searched by the same lookup.
 * A number outside the ranges gives no result.
 */
#include "panel/voice_number_maps.h"

#include <span>

namespace {

// Consecutive old numbers mapped to consecutive new numbers.
struct MessageRun {
    int oldFirst;
    int oldLast;
    int newFirst;
};

// The ranges do not overlap, so their order does not affect the result. Old numbers 111 to 120 and
// 220 to 260 have no new number.
constexpr MessageRun oldLayoutRuns[] = {
    {1, 25, 1},      {26, 30, 255},   {31, 96, 166},   {97, 110, 241},  {121, 170, 271},
    {171, 180, 371}, {181, 213, 386}, {214, 219, 260}, {261, 312, 426},
};

constexpr MessageRun release300Runs[] = {
    {426, 431, 426}, {432, 442, 433}, {443, 450, 445}, {451, 460, 455}, {461, 463, 466}, {464, 477, 470},
};

std::optional<int> lookUp(std::span<const MessageRun> runs, int number) {
    for (const MessageRun& run : runs)
        if (number >= run.oldFirst && number <= run.oldLast)
            return run.newFirst + (number - run.oldFirst);
    return std::nullopt;
}

} // namespace

std::optional<int> oldLayoutMessage(int oldNumber) {
    return lookUp(oldLayoutRuns, oldNumber);
}

std::optional<int> release300Message(int oldNumber) {
    return lookUp(release300Runs, oldNumber);
}
