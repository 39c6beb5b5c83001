/*
 * Checks the export of the second language as a binary file and as a C header with the same bytes.
 * The header layout is tested on its own first, then the conversion of one file into the other,
 * then the whole command. The command depends on the global currentBrand, which decides the
 * admitted text entries, so tests that select a brand save it before and put it back at the end.
 * Files are written to the current directory, hence the temporary one in each test that writes.
 */
#include "app/procedure_context.h"
#include "images/brand_table.h"
#include "service/language_export.h"
#include "support/scripted_sink.h"
#include "temporary_directory.h"
#include "text/panel_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

namespace {

// The values wrap to 0 after 255.
std::vector<std::uint8_t> countingBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// The line break at the very end of the text gives no extra empty line, so a header of n data
// lines yields n + 2 lines here.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Counts the 0x prefixes, one for each byte written.
std::size_t bytesOnLine(const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 1))
        ++count;
    return count;
}

// Binary mode and stream iterators keep each byte as it is, line breaks and blanks included, so
// results can be compared exactly.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(LanguageHeader, BytesSixteenToALineWithTheSeventeenthKeptOnTheLastLine) {
    struct Case {
        std::size_t bytes;
        std::vector<std::size_t> lineLengths;
    };
    // A single byte left over joins the line before it: 17 bytes make one line of 17, and 33 make
    // 16 and 17, not 16, 16 and 1. An exact multiple such as 32 splits evenly, and no bytes give
    // no data line at all.
    const Case cases[] = {
        {0, {}},    {1, {1}},       {15, {15}},     {16, {16}},
        {17, {17}}, {32, {16, 16}}, {33, {16, 17}}, {49, {16, 16, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string text = LanguageExport::headerText(countingBytes(c.bytes), "lingua_2_703");
        ASSERT_TRUE(text.ends_with("};\n"));
        const std::vector<std::string> lines = linesOf(text);
        // The declaration and the closing brace add two lines. The check must stop the test on
        // failure, since the lines are indexed below.
        ASSERT_EQ(lines.size(), c.lineLengths.size() + 2);
        EXPECT_EQ(lines.front(), "far const unsigned char lingua_2_703[" + std::to_string(c.bytes) + "] = {");
        EXPECT_EQ(lines.back(), "};");
        for (std::size_t i = 0; i < c.lineLengths.size(); ++i) {
            const std::string& line = lines[i + 1];
            EXPECT_EQ(bytesOnLine(line), c.lineLengths[i]) << line;
            EXPECT_EQ(line.find(' '), std::string::npos) << line;
            EXPECT_FALSE(line.empty());
        }
        if (!c.lineLengths.empty()) {
            // The last data line has no comma after its final byte; a line with another one after
            // it must end with one, or the header would not compile.
            EXPECT_FALSE(lines[lines.size() - 2].ends_with(","));
            EXPECT_TRUE(c.lineLengths.size() < 2 || lines[1].ends_with(","));
        }
    }
}

TEST(LanguageHeader, EachByteIsTwoLowerCaseDigits) {
    const std::vector<std::uint8_t> bytes = {0x00, 0xAB, 0x0F};
    EXPECT_EQ(LanguageExport::headerText(bytes, "x"),
              "far const unsigned char x[3] = {\n0x00,0xab,0x0f\n};\n");
}

TEST(LanguageHeader, ConvertsAFileAndSaysWhenTheInputIsMissing) {
    const TemporaryWorkingDirectory directory;
    const std::vector<std::uint8_t> bytes = countingBytes(33);
    // The unnamed stream is closed at the end of the statement, so all 33 bytes are in the file
    // before the conversion reads it.
    std::ofstream("in.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 33);
    ASSERT_EQ(LanguageExport::convertToHeader("in.bin", "out.h", "name"), 0);
    EXPECT_EQ(fileText("out.h"), LanguageExport::headerText(bytes, "name"));

    // A missing input gives 1 and must not leave an empty header behind.
    EXPECT_EQ(LanguageExport::convertToHeader("missing.bin", "other.h", "name"), 1);
    EXPECT_FALSE(std::filesystem::exists("other.h"));
}

TEST(LanguageExportCommand, WritesTheSecondLanguageTheBrandAdmitsAndNamesTheFiles) {
    // The copy is taken before the loop, because selectBrand changes the global record for
    // whatever runs afterwards.
    const BrandRecord saved = currentBrand;
    for (std::size_t row = 0; row < ImageCatalogue::brandCount; ++row) {
        SCOPED_TRACE(row);
        selectBrand(row);
        // A new directory for each brand, so files left by the previous row cannot pass for the
        // output of this one.
        const TemporaryWorkingDirectory directory;
        ScriptedSink sink;
        ProcedureContext context;
        ASSERT_EQ(exportSecondLanguage(sink, context), 0);

        // The expected file is the English texts of the admitted entries in their order, with
        // nothing between them. The entries are asked for while the same brand is still selected.
        std::string expected;
        for (std::size_t entry : PanelTexts::admittedEntries())
            expected += k_str_orvi[entry].english;
        const std::string written = fileText(LanguageExport::binaryFileName);
        EXPECT_EQ(written, expected);
        const std::vector<std::uint8_t> bytes(written.begin(), written.end());
        EXPECT_EQ(fileText(LanguageExport::headerFileName),
                  LanguageExport::headerText(bytes, "lingua_2_703"));
        EXPECT_NE(sink.logText().find((directory.path() / "lingua_2_703.bin").string()), std::string::npos);
        EXPECT_NE(sink.logText().find((directory.path() / "lingua_2_703_ita.h").string()), std::string::npos);
    }
    currentBrand = saved;
}

TEST(LanguageExportCommand, AdmitsTheEntriesOfThisEditionsBrand) {
    const BrandRecord saved = currentBrand;
    selectBrand(1);
    // The number of admitted entries depends on the selected brand; for row 1 it is 710, and it
    // changes when texts are added or their admission changes.
    EXPECT_EQ(PanelTexts::admittedEntries().size(), 710u);
    currentBrand = saved;
}

TEST(LanguageExportCommand, AFileThatCannotBeWrittenIsReported) {
    const TemporaryWorkingDirectory directory;
    std::filesystem::create_directory(LanguageExport::headerFileName); // a directory where the file should go
    ScriptedSink sink;
    ProcedureContext context;
    EXPECT_NE(exportSecondLanguage(sink, context), 0);
    // The message must name the full path of the file that failed, not just its name.
    EXPECT_NE(sink.logText().find("Impossibile scrivere il file " +
                                  (directory.path() / LanguageExport::headerFileName).string()),
              std::string::npos);
}
