/*
 * Checks reading, writing and placing of the settings file against a real file system. Each
 * fixture test moves the process into a new temporary directory, so a bare file name leads to a
 * file of its own. Tests either write a file by hand and read it through Settings, or write
 * through Settings, flush, and read back with a second object so that the values must come from
 * disk. The current directory, the directory given to Settings and XDG_CONFIG_HOME belong to the
 * whole process, so they are put back after use.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every test runs in a fresh, empty current directory, where the settings file lives.
class SettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and holds the directory's real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "vesta_settings_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        fs::current_path(directory_);
    }
    // Runs even when SetUp failed. The way back comes first, since the directory about to be
    // removed is the current one.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }

    static void writeFile(const std::string& content) { std::ofstream(Settings::fileName) << content; }
    static std::string fileContent() {
        std::ostringstream content;
        content << std::ifstream(Settings::fileName).rdbuf();
        return content.str();
    }

    fs::path previous_;
    fs::path directory_;
};

TEST_F(SettingsTest, MissingFileReadsDefaultsAndIsNotCreatedByReading) {
    EXPECT_FALSE(Settings::exists());
    {
        Settings settings(Settings::mainWindowApp);
        EXPECT_EQ(settings.readInt("/parametri/lingua", 0), 0);
        // A default other than 0 shows that the caller's value is returned, not a fixed zero.
        EXPECT_EQ(settings.readInt("/ip_address/Count", 7), 7);
        EXPECT_EQ(settings.readText("/ip_features/url"), "");
        EXPECT_EQ(settings.readText("/ip_features/nvo_type", "none"), "none");
        EXPECT_FALSE(settings.hasKey("/ip_features/url"));
        // With nothing written there is nothing to save: flush succeeds and, as checked below,
        // creates no file.
        EXPECT_TRUE(settings.flush());
    }
    EXPECT_FALSE(Settings::exists());
    EXPECT_FALSE(fs::exists(Settings::fileName));
}

TEST_F(SettingsTest, FirstWriteCreatesTheFileInTheCurrentDirectory) {
    {
        Settings settings(Settings::mainWindowApp);
        settings.writeInt("/parametri/lingua", 1);
        EXPECT_TRUE(settings.flush());
    }
    EXPECT_TRUE(Settings::exists());
    EXPECT_TRUE(fs::is_regular_file(directory_ / Settings::fileName));
    std::string content = fileContent();
    EXPECT_NE(content.find("[parametri]"), std::string::npos) << content;
    EXPECT_NE(content.find("lingua=1"), std::string::npos) << content;
}

// The file is written under one application name and read under the other, so both must use the
// same file and format.
TEST_F(SettingsTest, ValuesRoundTripThroughBothApplicationNames) {
    // Each text would change if the format were applied carelessly: a variable could be expanded,
    // outer spaces trimmed, a backslash taken as an escape, or the part after # or ; cut off.
    const std::string awkwardTexts[] = {
        "192.168.1.77", "Központ észlelve",     "$HOME/${USER}", " spaces around ",
        "back\\slash",  "a=b; # not a comment", "\"quoted\"",    "",
    };
    {
        Settings settings(Settings::lanApp);
        settings.writeText("/ip_features/url", "panel.example.org");
        settings.writeInt("/ip_features/porta", 5004);
        settings.writeInt("/netvora_k/ip_1", -20);
        for (std::size_t i = 0; i < std::size(awkwardTexts); ++i)
            settings.writeText("/ip_address/IP_" + std::to_string(i), awkwardTexts[i]);
        ASSERT_TRUE(settings.flush());
    }
    Settings settings(Settings::mainWindowApp);
    EXPECT_EQ(settings.readText("/ip_features/url"), "panel.example.org");
    EXPECT_EQ(settings.readInt("/ip_features/porta", 0), 5004);
    // The number is kept as plain decimal text, so it can also be read as a string.
    EXPECT_EQ(settings.readText("/ip_features/porta"), "5004");
    EXPECT_EQ(settings.readInt("/netvora_k/ip_1", 0), -20);
    for (std::size_t i = 0; i < std::size(awkwardTexts); ++i) {
        std::string key = "/ip_address/IP_" + std::to_string(i);
        EXPECT_TRUE(settings.hasKey(key)) << key;
        // The default "missing" separates a stored empty text, which must come back as "", from an
        // absent key.
        EXPECT_EQ(settings.readText(key, "missing"), awkwardTexts[i]) << key;
    }
}

// The whole text must be a decimal number that fits a long. Spaces around it and one sign are
// accepted, so " 7 " gives 7 and "+4" gives 4, but "12abc" is not read as 12.
TEST_F(SettingsTest, NumbersThatAreNotDecimalGiveTheDefault) {
    struct Case {
        const char* stored;
        long expected;
    };
    const Case cases[] = {
        {"2", 2},
        {"-3", -3},
        {" 7 ", 7},
        {"+4", 4},
        {"", 99},
        {"abc", 99},
        {"12abc", 99},
        {"0x10", 99},
        {"1.5", 99},
        {"+-1", 99},
        {"+", 99},
        {"-", 99},
        {"99999999999999999999999", 99},
    };
    std::string content = "[parametri]\n";
    // The position in the table becomes the key, value0, value1 and so on, so the reading loop
    // must go through the same table in the same order.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        content += "value" + std::to_string(i) + "=" + cases[i].stored + "\n";
    writeFile(content);

    Settings settings(Settings::mainWindowApp);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(settings.readInt("/parametri/value" + std::to_string(i), 99), cases[i].expected)
            << "stored \"" << cases[i].stored << "\"";
    EXPECT_EQ(settings.readInt("/parametri/absent", 99), 99);
}

TEST_F(SettingsTest, HandEditedFileWithGarbageStillReadsItsGoodKeys) {
    // The good keys stand on both sides of the damage: lingua before the unclosed group and the
    // control bytes, url after them in a new group.
    writeFile(
        "this line means nothing\n[parametri]\nlingua=2\n[broken\n\x01\x02\xff\n[ip_features]\nurl=host\n");
    Settings settings(Settings::lanApp);
    EXPECT_EQ(languageIndexFrom(settings.readInt("/parametri/lingua", 0)), 2);
    EXPECT_EQ(settings.readText("/ip_features/url"), "host");
}

TEST_F(SettingsTest, EachWorkingDirectoryHasItsOwnFile) {
    {
        Settings settings(Settings::mainWindowApp);
        settings.writeInt("/parametri/lingua", 1);
        settings.flush();
    }
    fs::create_directory("other");
    fs::current_path("other");
    // The check looks in the directory that is current at the call, so the file one level up is
    // not found.
    EXPECT_FALSE(Settings::exists());
    Settings settings(Settings::mainWindowApp);
    EXPECT_EQ(settings.readInt("/parametri/lingua", 0), 0);
}

TEST_F(SettingsTest, FlushReportsAFileThatCannotBeWritten) {
    // A directory under the file's name blocks the write even for a user whom file permissions
    // would not stop.
    fs::create_directory(Settings::fileName);
    Settings settings(Settings::mainWindowApp);
    settings.writeInt("/parametri/lingua", 1);
    EXPECT_FALSE(settings.flush());
}

TEST(LanguageIndex, OnlyTheThreeLanguagesAreTakenAsTheyAre) {
    struct Case {
        long stored;
        int index;
    };
    // Values outside 0 to 2 give 0. The two extremes cover longs that do not fit an int where long
    // is wider.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {100, 0}, {LONG_MAX, 0}, {LONG_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(languageIndexFrom(c.stored), c.index) << c.stored;
}

} // namespace

// The installed program keeps its file in the user's own directory, unless an
// existing installation already has one in the current directory.
class SettingsLocationTest : public SettingsTest {
  protected:
    // The base class must come first, as directory_ is used below. The variable then points inside
    // the temporary directory, which keeps the user's own configuration out of the test.
    void SetUp() override {
        SettingsTest::SetUp();
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // The text is copied because setenv may invalidate the pointer from getenv. The optional
        // tells an unset variable from one set to empty.
        previousConfigHome_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (directory_ / "config").c_str(), 1);
    }
    void TearDown() override {
        // The chosen directory is static state of Settings and would otherwise carry over into the
        // next test.
        Settings::setDirectory("");
        if (previousConfigHome_)
            setenv("XDG_CONFIG_HOME", previousConfigHome_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        SettingsTest::TearDown();
    }

    std::optional<std::string> previousConfigHome_;
};

TEST_F(SettingsLocationTest, ExistingFileInTheCurrentDirectoryStaysThePlace) {
    writeFile("[parametri]\nlingua=1\n");
    // The empty string stands for the current directory. A local file wins even though
    // XDG_CONFIG_HOME is set.
    EXPECT_EQ(chooseSettingsDirectory(), "");
}

TEST_F(SettingsLocationTest, WithoutALocalFileTheUsersConfigDirectoryIsCreatedByTheFirstWrite) {
    const std::string directory = chooseSettingsDirectory();
    EXPECT_EQ(directory, (directory_ / "config" / "vesta_update").string());
    // Choosing a directory does not put it to use: the caller has to hand the result to
    // setDirectory before Settings objects work there.
    Settings::setDirectory(directory);
    {
        Settings settings(Settings::mainWindowApp);
        EXPECT_EQ(settings.readInt("/parametri/lingua", 0), 0);
    }
    EXPECT_FALSE(fs::exists(directory)) << "reading must not create the directory";
    {
        Settings settings(Settings::mainWindowApp);
        settings.writeInt("/parametri/lingua", 2);
        EXPECT_TRUE(settings.flush());
    }
    EXPECT_TRUE(fs::is_regular_file(fs::path(directory) / Settings::fileName));
    EXPECT_FALSE(fs::exists(Settings::fileName));
    // exists() follows setDirectory: it finds the file although the current directory has none.
    EXPECT_TRUE(Settings::exists());
    Settings settings(Settings::mainWindowApp);
    EXPECT_EQ(settings.readInt("/parametri/lingua", 0), 2);
}

TEST_F(SettingsLocationTest, WithoutXdgConfigHomeTheHomeConfigDirectoryIsUsed) {
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    // The path is just computed here, so nothing is created in the real home directory.
    EXPECT_EQ(chooseSettingsDirectory(), std::string(home) + "/.config/vesta_update");
}
