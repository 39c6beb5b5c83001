/*
 * Checks the filling of printf-style placeholders from a list of typed values. Since each value
 * brings its own type, the text decides only how it is shown, and a text that does not fit the
 * values still gives a defined result. The tests go from matching placeholders through integer
 * widths and mismatches to the counting of characters in UTF-8 text.
 */
#include "text/message_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(FillPlaceholders, PrintfConversionsWithTheirValues) {
    struct Case {
        std::string result;
        const char* expected;
    };
    const std::string name = "upd211.exe";
    // Flags, widths and length modifiers work as in printf: %9u puts four blanks before 12345.
    // 2.25 is exact in binary and halfway between two results, so %.1f rounds to the even digit
    // and gives 2.2.
    const Case cases[] = {
        {fillPlaceholders("port %d", {3}), "port 3"},
        {fillPlaceholders("%d of %d\n", {2, 10}), "2 of 10\n"},
        {fillPlaceholders("at 0x%x", {0x41fff0}), "at 0x41fff0"},
        {fillPlaceholders("%X|%o|%u|%i", {255u, 8, 7u, -7}), "FF|10|7|-7"},
        {fillPlaceholders("'%s'", {"a.pdf"}), "'a.pdf'"},
        {fillPlaceholders("'%s'", {name}), "'upd211.exe'"},
        {fillPlaceholders("%s//%s", {std::string_view("1"), "2"}), "1//2"},
        {fillPlaceholders("%9u|%-4d|%04x|%+d", {12345u, 7, 0xab, 5}), "    12345|7   |00ab|+5"},
        {fillPlaceholders("%ld %lu %lld %hhd %zu", {-1L, 2UL, 3LL, 4, std::size_t{5}}), "-1 2 3 4 5"},
        {fillPlaceholders("%c%c", {'o', 'k'}), "ok"},
        {fillPlaceholders("%.1f s", {2.25}), "2.2 s"},
        {fillPlaceholders("100%% done", {}), "100% done"},
        {fillPlaceholders("%%d stays", {1}), "%d stays"},
        {fillPlaceholders("no placeholders", {1, "x"}), "no placeholders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(FillPlaceholders, ValuesKeepTheWidthOfTheirOwnType) {
    // A small type is widened to int first, as C does for arguments, so an int8_t of -1 gives
    // eight digits, while 64 bits give sixteen.
    EXPECT_EQ(fillPlaceholders("%x", {-1}), "ffffffff");
    EXPECT_EQ(fillPlaceholders("%x", {std::int8_t{-1}}), "ffffffff");
    EXPECT_EQ(fillPlaceholders("%x", {std::int64_t{-1}}), "ffffffffffffffff");
    // The same number is read as signed in its own width: its 32 bits are all ones and mean -1,
    // but in 64 bits it stays positive.
    EXPECT_EQ(fillPlaceholders("%d", {4294967295u}), "-1");
    EXPECT_EQ(fillPlaceholders("%d", {std::uint64_t{4294967295u}}), "4294967295");
    EXPECT_EQ(fillPlaceholders("%u", {std::uint8_t{200}}), "200");
}

// A text edited by a translator may not match what the program passes; the
// values given are used safely and nothing beyond them is read.
TEST(FillPlaceholders, MismatchedOrMissingValuesNeverReadBeyondTheGivenOnes) {
    struct Case {
        std::string result;
        const char* expected;
    };
    // A value of another type is shown in its own form, still with the width asked for. A
    // placeholder without a value stays as text. So do %n, %p, %*d and absurd widths, and these
    // use up no value: in "%n%p%*d %d" the 7 goes to the last one.
    const Case cases[] = {
        {fillPlaceholders("port %s", {3}), "port 3"},
        {fillPlaceholders("port %s", {-3}), "port -3"},
        {fillPlaceholders("%s", {1.5}), "1.5"},
        {fillPlaceholders("file %d", {"a.pdf"}), "file a.pdf"},
        {fillPlaceholders("%5x|", {"ab"}), "   ab|"},
        {fillPlaceholders("%d of %d", {2}), "2 of %d"},
        {fillPlaceholders("%s", {}), "%s"},
        {fillPlaceholders("%f", {3}), "3.000000"},
        {fillPlaceholders("%d", {2.9}), "2"},
        {fillPlaceholders("%s", {static_cast<const char*>(nullptr)}), "(null)"},
        {fillPlaceholders("%n%p%*d %d", {7}), "%n%p%*d 7"},
        {fillPlaceholders("%99999d|%.99999s|%d", {1}), "%99999d|%.99999s|1"},
        {fillPlaceholders("ends with %", {1}), "ends with %"},
        {fillPlaceholders("%l", {1}), "%l"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(FillPlaceholders, TextWidthAndPrecisionCountCharactersNotBytes) {
    // The word has four characters but five bytes, so a width of 6 needs two blanks; counting
    // bytes would give one.
    EXPECT_EQ(fillPlaceholders("[%6s]", {"észl"}), "[  észl]");
    EXPECT_EQ(fillPlaceholders("[%-6s]", {"észl"}), "[észl  ]");
    // Two characters are three bytes here; cutting after two bytes would lose the s.
    EXPECT_EQ(fillPlaceholders("[%.2s]", {"észl"}), "[és]");
    EXPECT_EQ(fillPlaceholders("[%.0s]", {"észl"}), "[]");
    // A dot without a number means a precision of zero, so no text is left.
    EXPECT_EQ(fillPlaceholders("[%.s]", {"abc"}), "[]");
    EXPECT_EQ(fillPlaceholders("[%.9s]", {"abc"}), "[abc]");
}

} // namespace
