/*
 * Checks the parser for message files, which turns numbered, quoted lines into a list of texts
 * indexed by message number and gathers the mistakes it finds. Parsing goes on after a mistake, so
 * texts and errors are returned together and both are compared. The inputs are string literals,
 * where each backslash of the file is written twice.
 */
#include "text/message_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

TEST(MessageFileParsing, EntriesEscapesContinuationsAndComments) {
    // One file with everything that is allowed: a byte order mark, both kinds of line end,
    // comments, numbers out of order, and a last line without a break. Message 3 is built from
    // three quoted lines; neither the line ends nor the blank line between them add anything, so
    // only a written \n breaks the text.
    const char* file = "\xEF\xBB\xBF# a comment\r\n"
                       "\n"
                       "1 \"second\\n\"\r\n"
                       "  # indented comment\n"
                       "0\t\"first with \\\"quotes\\\" and \\\\ backslash\"\n"
                       "2 \"  spaces kept  \"   \n"
                       "3 \"Központ \"\n"
                       "    \"continues\\n\"\n"
                       "\n"
                       "    \"after a blank line\"\n"
                       "4 \"\"\n"
                       "5 \"no final line break\"";
    MessageFile parsed = parseMessageFile(file);
    EXPECT_EQ(parsed.errors, Texts());
    // The order follows the numbers, not the lines: message 1 comes first in the file but second
    // here. Blanks within the quotes are kept, and those after the closing quote are dropped.
    EXPECT_EQ(parsed.texts, (Texts{"first with \"quotes\" and \\ backslash", "second\n", "  spaces kept  ",
                                   "Központ continues\nafter a blank line", "", "no final line break"}));
}

TEST(MessageFileParsing, EmptyFileHasNoTexts) {
    for (const char* file : {"", "\n\n", "# only a comment\n"}) {
        MessageFile parsed = parseMessageFile(file);
        EXPECT_EQ(parsed.errors, Texts()) << file;
        EXPECT_EQ(parsed.texts, Texts()) << file;
    }
}

TEST(MessageFileParsing, EachMistakeIsReportedWithItsLine) {
    struct Case {
        const char* file;
        const char* error;
    };
    // In the fourth case the file ends right after the backslash, so the message names an escape
    // without a letter. The four UTF-8 cases are a Latin-1 byte, a sequence cut off by the closing
    // quote, an overlong form, and an encoded surrogate. A gap in the numbers belongs to no line,
    // so that message has no line number.
    const Case cases[] = {
        {"0 \"a\"\n0 \"b\"\n", "line 2: message 0 already given on line 1"},
        {"0 \"a\"\n2 \"c\"\n", "message 1 is missing"},
        {"0 \"a\\t\"\n", "line 1: unknown escape \\t (use \\n, \\\" or \\\\)"},
        {"0 \"a\\", "line 1: unknown escape \\ (use \\n, \\\" or \\\\)"},
        {"0 \"open\n", "line 1: missing closing quote"},
        {"0 \"a\" b\n", "line 1: unexpected characters after the closing quote"},
        {"0 a\n", "line 1: expected a text in double quotes"},
        {"0\n", "line 1: expected a space and a quoted text after the message number"},
        {"0\"a\"\n", "line 1: expected a space and a quoted text after the message number"},
        {"x0 \"a\"\n", "line 1: expected a message number or a quoted text"},
        {"-1 \"a\"\n", "line 1: expected a message number or a quoted text"},
        {"99999999999999999999 \"a\"\n", "line 1: message number too large"},
        {"\"orphan\"\n0 \"a\"\n", "line 1: continued text without a message above it"},
        {"0 \"caf\xe9\"\n", "line 1: not valid UTF-8 (save the file as UTF-8)"},
        {"0 \"\xc3\xa9\xc3\"\n", "line 1: not valid UTF-8 (save the file as UTF-8)"},
        {"0 \"\xc0\xaf\"\n", "line 1: not valid UTF-8 (save the file as UTF-8)"},
        {"0 \"\xed\xa0\x80\"\n", "line 1: not valid UTF-8 (save the file as UTF-8)"},
    };
    for (const Case& c : cases) {
        MessageFile parsed = parseMessageFile(c.file);
        // The expected error only has to be among those reported, since one mistake may lead to
        // others.
        EXPECT_NE(std::find(parsed.errors.begin(), parsed.errors.end(), c.error), parsed.errors.end())
            << "file: " << c.file << "\nerrors: " << testing::PrintToString(parsed.errors);
    }
}

TEST(MessageFileParsing, ABrokenEntryKeepsTheRestAndSkipsItsContinuation) {
    MessageFile parsed = parseMessageFile("0 \"a\"\n"
                                          "1 \"broken\n"
                                          "  \" continuation of the broken entry\"\n"
                                          "2 \"c\"\n"
                                          "2 \"duplicate\"\n"
                                          "  \" continuation of the duplicate\"\n");
    // The gap is reported after the errors that have a line. Message 1 counts as missing because
    // its only entry was broken.
    EXPECT_EQ(parsed.errors, (Texts{"line 2: missing closing quote",
                                    "line 5: message 2 already given on line 4", "message 1 is missing"}));
    // The missing message leaves an empty text in its place, so message 2 keeps its index.
    EXPECT_EQ(parsed.texts, (Texts{"a", "", "c"}));
}

} // namespace
