/*
 * Raw reply texts go through parseDiscoveryReply and are compared as whole DiscoveredBoard values,
 * so a stray character in a neighbouring field also fails the case. A second test feeds replies
 * one by one to addDiscoveryReply, which works on a list owned by the caller and returns whether
 * it added an entry. The sender's address travels beside the text in both calls, never inside it,
 * and no socket is needed.
 */
#include "net/board_discovery.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The widths are 5, 6, 49, 5 and 11 characters, applied after the split: "1.234567" has no
// separator, so it all goes to the first field and is cut to "1.234".
TEST(DiscoveryReply, FieldsAreSplitAtTheFirstFourSeparatorsAndCut) {
    const struct {
        const char* name;
        std::string reply;
        DiscoveredBoard expected; // ipAddress filled below
    } cases[] = {
        {"five fields",
         "5.11|00704|Office east|5.12|ABC",
         {"", "5.11", "00704", "Office east", "5.12", "ABC"}},
        {"err reply", "err: no panel", {"", "", "", "", "", ""}},
        {"err alone", "err", {"", "", "", "", "", ""}},
        {"no separator", "1.234567", {"", "1.234", "", "", "", ""}},
        {"two fields", "5.11|00702", {"", "5.11", "00702", "", "", ""}},
        {"empty reply", "", {"", "", "", "", "", ""}},
        {"extra keeps later separators", "a|b|c|d|e|f", {"", "a", "b", "c", "d", "e|f"}},
        {"newlines removed before splitting",
         "5.1\n1|007\n04|Hall\n|5.12|x\n",
         {"", "5.11", "00704", "Hall", "5.12", "x"}},
        {"every field cut to its width",
         "123456|1234567|" + std::string(60, 'd') + "|abcdefg|" + std::string(20, 'e'),
         {"", "12345", "123456", std::string(49, 'd'), "abcde", std::string(11, 'e')}},
        {"empty fields between separators", "||desc||", {"", "", "", "desc", "", ""}},
        {"a zero byte ends the text",
         "5.11|007\0"
         "04|x"s,
         {"", "5.11", "007", "", "", ""}},
        {"errors only at the start", "5.11|err", {"", "5.11", "err", "", "", ""}},
    };
    for (const auto& c : cases) {
        DiscoveredBoard expected = c.expected;
        // An err reply still names its sender, so the address is expected in the empty results
        // too.
        expected.ipAddress = "192.168.1.20";
        EXPECT_EQ(parseDiscoveryReply("192.168.1.20", c.reply), expected) << c.name;
    }
}

TEST(DiscoveryReply, FirstReplyOfAnAddressWinsAndOrderIsKept) {
    std::vector<DiscoveredBoard> boards;
    EXPECT_TRUE(addDiscoveryReply(boards, "10.0.0.7", "5.11|00704|first|5.12|"));
    EXPECT_TRUE(addDiscoveryReply(boards, "10.0.0.3", "err"));
    // A repeated address is turned away whole: the list stays at two and the description stays
    // "first".
    EXPECT_FALSE(addDiscoveryReply(boards, "10.0.0.7", "5.10|00702|second|5.00|"));
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].ipAddress, "10.0.0.7");
    EXPECT_EQ(boards[0].description, "first");
    EXPECT_EQ(boards[1].ipAddress, "10.0.0.3");
}

} // namespace
