/*
 * Connection fields typed by the user are followed along three ways: length checks that return an
 * EntryRefusal or nothing, the copy into a LanLink, and the settings file that is written and read
 * back. Passwords take only the first two and must not appear in the file. The older board's
 * address, typed in four parts, shares the host and password limits and the same file. The text
 * conversions underneath are tested without the fixture, as they need neither link nor directory.
 */
#include "link/lan_link.h"
#include "net/lan_parameters.h"
#include "net/lan_settings.h"
#include "net/older_board_address.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace std::string_literals;

namespace {

// Each test in a fresh current directory: the settings file lives there.
class LanParametersTest : public ::testing::Test {
  protected:
    // previous_ is filled before anything can fail, because TearDown returns to it even after a
    // failed assertion here. English is selected since the refusal texts are compared word for
    // word.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vesta_lan_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
        MessageCatalogue::select(MessageCatalogue::English);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    // Replaces the whole file; the unnamed stream closes at once, so a load right after it sees
    // the text.
    void writeSettings(const std::string& text) { std::ofstream("vesta_update.fc") << text; }
    // Gives an empty text when the file does not exist.
    std::string settingsText() const {
        std::ifstream file("vesta_update.fc");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    LanLink link;

  private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

// Repeats a whole string because one accented letter is two bytes: 49 of them make 98 bytes but 49
// characters.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The password occurs in no other field, so finding it in the settings file can only mean that it
// was stored.
const LanParameterFields boardFields{"192.168.1.77", "5004", "admin", "zimt"};

// EntryRefusal pairs a message number with the limit put into its text: {68, 51} reads "user name
// exceds 51 characters". The host is judged before the password, so with both too long only the
// host is named.
TEST_F(LanParametersTest, EntriesLongerThanTheLinkHoldsAreRefused) {
    const struct {
        const char* name;
        LanParameterFields fields;
        std::optional<EntryRefusal> refusal;
        const char* text;
    } cases[] = {
        {"all at their limits",
         {std::string(249, 'h'), "1", std::string(51, 'u'), std::string(49, 'p')},
         {},
         ""},
        {"host",
         {std::string(250, 'h'), "1", "", ""},
         EntryRefusal{70, 249},
         "Error: IP address exceds 249 characters"},
        {"user name",
         {"h", "1", std::string(52, 'u'), ""},
         EntryRefusal{68, 51},
         "Error: user name exceds 51 characters"},
        {"password",
         {"h", "1", "", std::string(50, 'p')},
         EntryRefusal{69, 49},
         "Error: password exceds 49 characters"},
        {"host before password",
         {std::string(250, 'h'), "1", "", std::string(50, 'p')},
         EntryRefusal{70, 249},
         "Error: IP address exceds 249 characters"},
        // Characters count, not bytes: 49 accented letters fit, 50 do not.
        {"accented password of 49", {"h", "1", "", repeated("\xC3\xA8", 49)}, {}, ""},
        {"accented password of 50",
         {"h", "1", "", repeated("\xC3\xA8", 50)},
         EntryRefusal{69, 49},
         "Error: password exceds 49 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EntryRefusal> refusal = refuseLanParameters(c.fields);
        EXPECT_EQ(refusal, c.refusal);
        // Accepted entries have no refusal to ask for a text; their expected text is just a
        // filler.
        if (refusal) {
            EXPECT_EQ(refusal->text(), c.text);
        }
    }
}

TEST_F(LanParametersTest, CopyPutsThePasswordIntoPasswordAndGreeting) {
    copyLanParameters(boardFields, link);
    EXPECT_EQ(link.host(), "192.168.1.77");
    EXPECT_EQ(link.port(), 5004);
    EXPECT_EQ(link.userName(), "admin");
    EXPECT_EQ(link.greeting(), "zimt");
}

TEST_F(LanParametersTest, SavedValuesReadBackAndThePasswordIsNeverWritten) {
    saveLanParameters(boardFields);
    const std::string stored = settingsText();
    EXPECT_EQ(stored.find("zimt"), std::string::npos) << stored;
    // The password comes back empty because the file has none, so it has to be typed again.
    const LanParameterFields read = readLanParameterFields();
    EXPECT_EQ(read.host, "192.168.1.77");
    EXPECT_EQ(read.port, "5004");
    EXPECT_EQ(read.userName, "admin");
    EXPECT_EQ(read.password, "");

    // The kind is stored under its own key, and the host, port and user name saved earlier must
    // survive that write.
    saveInterfaceKind(link, true);
    loadLanLinkSettings(link);
    EXPECT_EQ(link.host(), "192.168.1.77");
    EXPECT_EQ(link.port(), 5004);
    EXPECT_EQ(link.userName(), "admin");
    EXPECT_TRUE(link.loginNeeded());
    // Searched again because saveInterfaceKind has written to the file since the first check.
    EXPECT_EQ(settingsText().find("zimt"), std::string::npos);
}

TEST_F(LanParametersTest, TheInterfaceKindIsTheNewerBoardOnlyForTheText1) {
    const struct {
        const char* stored;
        bool newer;
    } cases[] = {{"nvo_type=1\n", true}, {"nvo_type=0\n", false}, {"nvo_type=yes\n", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Loading is stricter than decimalValue: "70x" from the file becomes 0, while decimalValue
        // would take the leading 70.
        writeSettings(std::string("[ip_features]\nurl=board.local\nporta=70x\n") + c.stored);
        // The flag starts at the opposite of the expected value, so a load that left it alone
        // would fail, also when the key is missing.
        link.setLoginNeeded(!c.newer);
        loadLanLinkSettings(link);
        EXPECT_EQ(link.loginNeeded(), c.newer);
        EXPECT_EQ(link.host(), "board.local");
        EXPECT_EQ(link.port(), 0); // not a number: the default
    }
    // The last case left a file without nvo_type, so saving has to add the key. It also sets the
    // link directly, with no load in between.
    saveInterfaceKind(link, false);
    EXPECT_NE(settingsText().find("nvo_type=0"), std::string::npos);
    EXPECT_FALSE(link.loginNeeded());
}

TEST_F(LanParametersTest, OlderBoardAddressIsJoinedAsTypedAndConfirmed) {
    const OlderBoardAddressFields fields{{"192", "168", "1", "92"}, "5004", "secret"};
    EXPECT_EQ(refuseOlderBoardAddress(fields), std::nullopt);
    // One call fills the link, marks the address as confirmed and writes the file, which is why
    // the reads below find it.
    confirmOlderBoardAddress(fields, link);
    EXPECT_EQ(link.host(), "192.168.1.92");
    EXPECT_EQ(link.port(), 5004);
    EXPECT_EQ(link.greeting(), "secret");
    EXPECT_TRUE(link.addressConfirmed());

    const OlderBoardAddressFields read = readOlderBoardAddressFields();
    // The stored address is split at its dots again and must give the same four parts.
    EXPECT_EQ(read.address, fields.address);
    EXPECT_EQ(read.port, "5004");
    EXPECT_EQ(read.password, "");
    EXPECT_EQ(settingsText().find("secret"), std::string::npos);
}

// The limit applies to the joined address, dots included: 243 digits plus three single ones plus
// three dots make 249, which fits, and one digit more makes 250.
TEST_F(LanParametersTest, OlderBoardAddressRefusesALongAddressOrPassword) {
    const struct {
        const char* name;
        OlderBoardAddressFields fields;
        std::optional<EntryRefusal> refusal;
    } cases[] = {
        {"joined address of 249", {{std::string(243, '1'), "2", "3", "4"}, "1", ""}, {}},
        {"joined address of 250", {{std::string(244, '1'), "2", "3", "4"}, "1", ""}, EntryRefusal{70, 249}},
        {"password of 50", {{"1", "2", "3", "4"}, "1", std::string(50, 'p')}, EntryRefusal{69, 49}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refuseOlderBoardAddress(c.fields), c.refusal);
    }
    // The check only judges: it neither confirms the address on the link nor creates the settings
    // file.
    EXPECT_FALSE(link.addressConfirmed());
    EXPECT_FALSE(std::filesystem::exists("vesta_update.fc"));
}

TEST(LanText, FieldsNarrowToTheLowByteOfEachCharacter) {
    EXPECT_EQ(narrowToLowBytes("admin"), "admin");
    EXPECT_EQ(narrowToLowBytes("p\xC3\xA8rla"), "p\xE8rla");    // U+00E8
    EXPECT_EQ(narrowToLowBytes("\xE2\x82\xAC"), "\xAC");        // U+20AC keeps 0xAC
    // The s suffix keeps the leading zero byte; as a plain literal the expected text would end
    // there and be empty.
    EXPECT_EQ(narrowToLowBytes("\xF0\x9F\x98\x80!"), "\x00!"s); // U+1F600 keeps 0x00
    // Six bytes but five characters, as the accented letter takes two bytes.
    EXPECT_EQ(characterCount("p\xC3\xA8rla"), 5u);
}

// Leading blanks are skipped, a sign is accepted and reading stops at the first other character.
// No digits give 0, so an empty text and "0" look alike to the caller; too large a number stops at
// 2147483647.
TEST(LanText, DecimalValueTakesTheLeadingDigits) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"5004", 5004},
                 {" 80", 80},
                 {"70x", 70},
                 {"", 0},
                 {"abc", 0},
                 {"-1", -1},
                 {"99999999999", 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(decimalValue(c.text), c.value) << c.text;
}

} // namespace
