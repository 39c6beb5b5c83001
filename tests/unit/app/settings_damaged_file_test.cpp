// Settings files damaged or edited by hand: the good keys are read, the rest
// is found by checkSettingsFile, and a later write loses nothing of the file.
#include "app/settings.h"
#include "app/settings_file_check.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The counter sits at namespace scope because the platform takes a plain function pointer as its
// handler, which cannot carry a fixture's state.
int assertionsRaised = 0;

void countAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++assertionsRaised;
}

// In the window a platform assertion is a debug dialog that offers to stop
// the program: reading a damaged file must raise none.
class DamagedSettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "vesta_damaged_XXXXXX").string();
        // A fatal failure here skips the test body, so no case writes its file into the directory
        // the runner was started from.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        fs::current_path(directory_);
        assertionsRaised = 0;
        previousHandler_ = wxSetAssertHandler(countAssertion);
    }
    void TearDown() override {
        // One call does two jobs: it puts the earlier handler back and returns the one it
        // replaces. That must still be countAssertion, or assertions went uncounted.
        EXPECT_EQ(wxSetAssertHandler(previousHandler_), countAssertion) << "the handler was not given back";
        // Leave the directory before removing it, or the process would go on in a current
        // directory that no longer exists.
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }

    // Binary mode keeps NUL and line-end bytes as given. The temporary stream closes at the end of
    // the statement, so the next reader finds the whole content.
    static void writeFile(const std::string& content) {
        std::ofstream(Settings::fileName, std::ios::binary) << content;
    }
    static std::string fileContent() {
        std::ostringstream content;
        content << std::ifstream(Settings::fileName, std::ios::binary).rdbuf();
        return content.str();
    }

    fs::path previous_;
    fs::path directory_;
    wxAssertHandler_t previousHandler_ = nullptr;
};

std::string bytesWithNul() {
    std::string bytes;
    // 167 is odd, so 256 steps in a row give each byte value once: 600 bytes hold NUL at least
    // twice, among control bytes and values above 0x7F.
    for (int i = 0; i < 600; ++i)
        bytes += static_cast<char>((i * 167 + 43) % 256);
    return bytes;
}

// Each character becomes four bytes, lowest first: U+FEFF gives FF FE 00 00. ASCII text is
// therefore full of NUL bytes.
std::string utf32le(std::u32string_view text) {
    std::string bytes;
    for (const char32_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(c >> shift & 0xFF);
    return bytes;
}

TEST_F(DamagedSettingsFile, GoodKeysAreReadAndAWriteKeepsTheFileOrLeavesItAlone) {
    // 1048576 digits do not fit a long, so the number falls back to its default 0, while the same
    // digits read as text must come back whole. The string must outlive the cases, as one of them
    // points into it.
    const std::string hugeValue(1 << 20, '7');
    const struct {
        const char* name;
        // A std::string can hold bytes after a NUL, given an explicit length: the 56 of the second
        // case takes in "cd" and the porta line.
        std::string content;
        bool readable;
        // Lines count from 1 and 0 means none was ignored. In "half lines" the first three lines
        // are ignored, which gives 1 and 3.
        int firstIgnoredLine;
        int ignoredLines;
        long language;    // /parametri/lingua as read, default 0
        const char* host; // /ip_features/url as read, default ""
    } cases[] = {
        {"binary", bytesWithNul(), false, 0, 0, 0, ""},
        {"a NUL inside a good file",
         std::string("[parametri]\nlingua=1\n[ip_features]\nurl=ab\0cd\nporta=5004\n", 56), false, 0, 0, 1,
         "ab"},
        {"half lines", "stray words\n[parametri\nlingua\n[ip_features]\nurl=panel", true, 1, 3, 0, "panel"},
        {"huge values", "[parametri]\nlingua=" + hugeValue + "\n[ip_features]\nurl=" + hugeValue + "\n", true,
         0, 0, 0, hugeValue.c_str()},
        {"no sections", "lingua=1\nurl=host\n", true, 0, 0, 0, ""},
        {"a key without a name", "=5\n[parametri]\nlingua=1\n", true, 1, 1, 1, ""},
        {"a group given twice",
         "[parametri]\nlingua=2\n[ip_features]\nporta=1\n[parametri]\nx=1\n"
         "[ip_features]\nurl=host\n",
         true, 0, 0, 2, "host"},
        {"UTF-8 beyond U+10FFFF, read as Latin-1",
         "[parametri]\nlingua=1\n[ip_features]\nurl=host\xf4\xa2\x8b\x8d\n", true, 0, 0, 1,
         "host\xc3\xb4\xc2\xa2\xc2\x8b\xc2\x8d"},
        {"UTF-32 beyond U+10FFFF", utf32le(U"\uFEFF[parametri]\nlingua=1\n[ip_features]\nurl=h\x200000\n"),
         false, 0, 0, 1, "h\xef\xbf\xbd"},
        {"Latin-1 of an older edition", "[parametri]\nlingua=2\n[ip_features]\nurl=caf\xe9\n", true, 0, 0, 2,
         "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        assertionsRaised = 0;
        writeFile(c.content);

        const SettingsFileCheck check = checkSettingsFile(Settings::fileName);
        EXPECT_EQ(check.readable, c.readable);
        EXPECT_EQ(check.firstIgnoredLine, c.firstIgnoredLine);
        EXPECT_EQ(check.ignoredLines, c.ignoredLines);

        {
            // The inner scope ends the object's life before the file is read back, so a write made
            // by its destructor would be seen too.
            Settings settings(Settings::lanApp);
            EXPECT_EQ(settings.readInt("/parametri/lingua", 0), c.language);
            EXPECT_EQ(settings.readText("/ip_features/url"), c.host);
            settings.writeInt("/update_nvr/port_upgraded", 5004);
            EXPECT_EQ(settings.flush(), c.readable);
        }
        EXPECT_EQ(assertionsRaised, 0) << "a platform assertion";
        const std::string after = fileContent();
        if (!c.readable) {
            EXPECT_EQ(after, c.content) << "a file that cannot be read whole is never written";
            continue;
        }
        // Each original line is looked for anywhere in the new content: a new order passes, a
        // dropped or re-encoded line does not. Messages are cut to 40 characters because of the
        // huge values.
        std::istringstream lines(c.content);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(after.find(line), std::string::npos) << "lost: " << line.substr(0, 40);
        EXPECT_NE(after.find("port_upgraded=5004"), std::string::npos);
    }
}

// An older edition's Latin-1 file stays Latin-1 until a value needs more:
// then the whole file is written as UTF-8, nothing lost.
TEST_F(DamagedSettingsFile, ALatin1FileMovesToUtf8ForAValueItCannotHold) {
    writeFile("[parametri]\nlingua=2\n[ip_features]\nurl=caf\xe9\n");
    {
        Settings settings(Settings::lanApp);
        settings.writeText("/ip_features/username", "tecnico");
        EXPECT_TRUE(settings.flush());
    }
    EXPECT_NE(fileContent().find("url=caf\xe9\n"), std::string::npos) << "still Latin-1";
    {
        Settings settings(Settings::lanApp);
        // C5 91 is U+0151, above Latin-1's last character U+00FF, so this value forces the change
        // of encoding.
        settings.writeText("/ip_address/IP_0", "K\xc5\x91zpont");
        EXPECT_TRUE(settings.flush());
    }
    EXPECT_TRUE(checkSettingsFile(Settings::fileName).utf8);
    const Settings settings(Settings::lanApp);
    EXPECT_EQ(settings.readText("/ip_features/url"), "caf\xc3\xa9");
    EXPECT_EQ(settings.readText("/ip_features/username"), "tecnico");
    EXPECT_EQ(settings.readText("/ip_address/IP_0"), "K\xc5\x91zpont");
    EXPECT_EQ(settings.readInt("/parametri/lingua", 0), 2);
    EXPECT_EQ(assertionsRaised, 0) << "a platform assertion";
}

TEST(SettingsFileCheck, AMissingFileIsClean) {
    EXPECT_TRUE(checkSettingsFile("/nonexistent/vesta_update.fc").clean());
}

TEST(SettingsFileCheck, CommentsGroupsAndKeysAreUnderstood) {
    const std::string path = (fs::temp_directory_path() / "vesta_check_forms.fc").string();
    std::ofstream(path)
        << "# comment\n; comment\n\n  \n[parametri] # note\n lingua = 1 \r\n[ip_address]\nIP_0=Központ\n"
           "[]\n=value\n[open\n";
    const SettingsFileCheck check = checkSettingsFile(path);
    fs::remove(path);
    EXPECT_TRUE(check.readable);
    EXPECT_EQ(check.firstIgnoredLine, 9);
    EXPECT_EQ(check.ignoredLines, 3);
}

} // namespace
