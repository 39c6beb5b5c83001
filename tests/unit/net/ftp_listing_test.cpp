/*
 * Texts are handed to listingHolds and firstLineOf as string streams, so line ends, missing ends
 * and oversized lines can be tried without a server. quotedLine covers the last step, making a
 * line received from a device fit to show in a message.
 */
#include "net/ftp_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(FtpListing, HoldsANameOnlyAsAWholeLine) {
    // The length 18 covers the 16 characters of the name, the zero byte and the newline; without
    // it the string would end at the zero byte and match.
    const struct {
        const char* name;
        std::string listing;
        bool holds;
    } cases[] = {
        {"plain lines", "a\nNVR_UPGRADE_done\nb\n", true},
        {"carriage returns", "a\r\nNVR_UPGRADE_done\r\n", true},
        {"last line without end", "a\nNVR_UPGRADE_done", true},
        {"only part of a line", "NVR_UPGRADE_done.old\n", false},
        {"a longer line ending in the name", "x NVR_UPGRADE_done\n", false},
        {"empty listing", "", false},
        {"a zero byte inside the line", std::string("NVR_UPGRADE_done\0\n", 18), false},
    };
    for (const auto& c : cases) {
        std::istringstream listing(c.listing);
        EXPECT_EQ(listingHolds(listing, "NVR_UPGRADE_done"), c.holds) << c.name;
    }
}

TEST(FtpListing, DescriptionLineIsTheFirstLineCutAtItsLimit) {
    // Exactly at the limit, so the oversized case shows the cut falls there and not one character
    // off.
    const std::string longest(descriptionLineLimit, 'M');
    const struct {
        const char* name;
        std::string file;
        std::string line;
    } cases[] = {
        {"first of several lines", "MODEL_RZ820\r\nrev 2\n", "MODEL_RZ820"},
        {"no line end", "MODEL_QTV740", "MODEL_QTV740"},
        {"empty file", "", ""},
        {"empty first line", "\nMODEL_RZ820\n", ""},
        // A device that sends megabytes without a line end must not have them all read.
        {"a line beyond the limit", longest + std::string(100000, 'x'), longest},
    };
    for (const auto& c : cases) {
        std::istringstream file(c.file);
        EXPECT_EQ(firstLineOf(file), c.line) << c.name;
    }
}

TEST(FtpListing, QuotedLineShowsOnlyPrintableCharacters) {
    EXPECT_EQ(quotedLine("MODEL_X 1.0"), "\"MODEL_X 1.0\"");
    // Ten bytes give ten characters between the quotes: each unprintable byte becomes its own
    // question mark, so the two-byte letter at the end turns into two.
    EXPECT_EQ(quotedLine(std::string("A\0B\x1B[2J\x7F\xC3\xA9", 10)), "\"A?B?[2J???\"");
}

} // namespace
