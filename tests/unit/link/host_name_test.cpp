/*
 * Checks that a host counts as reserved when its last label is exactly "invalid", in either letter
 * case and with a trailing dot allowed, while lookalikes, a numeric address, an empty name and a
 * lone dot do not.
 */
#include "link/host_name.h"

#include <gtest/gtest.h>

namespace {

TEST(ReservedInvalidName, OnlyNamesUnderTheInvalidDomain) {
    const struct {
        const char* host;
        bool invalid;
    } cases[] = {
        {"board.invalid", true},
        {"Panel.Site.INVALID", true},
        {"board.invalid.", true},
        {"invalid", true},
        {"notinvalid", false},
        {"invalid.example.org", false},
        {"board.invalids", false},
        {"192.168.1.77", false},
        {"", false},
        {".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isReservedInvalidName(c.host), c.invalid) << '"' << c.host << '"';
}

} // namespace
