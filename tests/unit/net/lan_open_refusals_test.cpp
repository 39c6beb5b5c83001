// Addresses of the panel's network board that lead nowhere: the open is
// refused before anything is sent, and the box says why in the user's language.
#include "app/settings.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "net/lan_parameters.h"
#include "net/lan_settings.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// In a fresh current directory, where the settings file lives.
class LanOpenRefusals : public ::testing::Test {
  protected:
    // The old directory is stored first because TearDown runs even when the assertion below fails.
    // link_ is then pointed at lan_ and put in LAN mode, so that testPanelConnection goes through
    // the LAN transport.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vesta_lan_open_XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
        MessageCatalogue::select(MessageCatalogue::English);
        link_.setLanTransport(&lan_);
        link_.setLanMode(true);
    }
    void TearDown() override {
        // The language is shared by the whole process, so a test that left it changed would alter
        // the texts seen by later ones.
        MessageCatalogue::select(MessageCatalogue::Italian);
        // The directory is left before it is deleted; otherwise the process would stand in one
        // that no longer exists.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

    // The LAN settings dialog's test of the connection, with the fields as typed.
    Notice testWith(const char* host, const char* port) {
        copyLanParameters({host, port, "", ""}, lan_);
        return testPanelConnection(link_);
    }

    // Declared before link_, which is given its address: members are destroyed in reverse order,
    // so lan_ outlives link_.
    LanLink lan_;
    PanelLink link_;

  private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

// Names under the reserved domain "invalid" never resolve, also in capitals or with a final dot,
// and the message quotes them as typed. Port texts become numbers before the range check: an empty
// one counts as 0, and "99999999999999" is held at 2147483647, which is then refused.
TEST_F(LanOpenRefusals, UnresolvableNamesAndPortsOutOfRangeAreNamed) {
    const struct {
        const char* host;
        const char* port;
        const char* detail;
    } cases[] = {
        {"board.invalid", "5004", "Unknown host: \"board.invalid\""},
        {"Panel.Site.INVALID.", "5004", "Unknown host: \"Panel.Site.INVALID.\""},
        {"127.0.0.1", "0", "TCP port out of range: 0 (1 to 65535)"},
        {"127.0.0.1", "", "TCP port out of range: 0"},
        {"127.0.0.1", "-5", "TCP port out of range: -5"},
        {"127.0.0.1", "65536", "TCP port out of range: 65536"},
        {"127.0.0.1", "99999999999999", "TCP port out of range: 2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + c.port);
        const Notice notice = testWith(c.host, c.port);
        EXPECT_EQ(notice.message, Msg::unableToOpenPort);
        EXPECT_EQ(notice.caption, Msg::errorCaption);
        // The detail is searched for a part only, so a case may leave out the "(1 to 65535)" that
        // follows the number.
        EXPECT_NE(notice.detail.find(c.detail), std::string::npos) << notice.detail;
    }
}

// Here the values reach the link through loadLanLinkSettings instead of the dialog's fields.
// "lots" is not a number and arrives as 0, so it is refused as a port out of range.
TEST_F(LanOpenRefusals, TheSettingsFileLeadsToTheSameRefusals) {
    const struct {
        const char* settings;
        const char* detail;
    } cases[] = {
        {"[ip_features]\nurl=site.invalid\nporta=5004\n", "Unknown host: \"site.invalid\""},
        {"[ip_features]\nurl=127.0.0.1\nporta=70000\n", "TCP port out of range: 70000"},
        {"[ip_features]\nurl=127.0.0.1\nporta=lots\n", "TCP port out of range: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the load, and each case replaces the previous file.
        std::ofstream(Settings::fileName) << c.settings;
        loadLanLinkSettings(lan_);
        const Notice notice = testPanelConnection(link_);
        EXPECT_EQ(notice.message, Msg::unableToOpenPort);
        EXPECT_NE(notice.detail.find(c.detail), std::string::npos) << notice.detail;
    }
}

TEST_F(LanOpenRefusals, TheReasonFollowsTheLanguage) {
    const struct {
        MessageCatalogue::Language language;
        const char* unknownHost;
        const char* portOutOfRange;
    } cases[] = {
        {MessageCatalogue::Italian, "Indirizzo sconosciuto: \"board.invalid\"", "Porta TCP non valida: 0"},
        {MessageCatalogue::English, "Unknown host: \"board.invalid\"", "TCP port out of range: 0"},
        {MessageCatalogue::Hungarian, "Ismeretlen cím: \"board.invalid\"", "Érvénytelen TCP port: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The same link serves all three languages: the text follows the language selected at the
        // time of the attempt.
        MessageCatalogue::select(c.language);
        EXPECT_NE(testWith("board.invalid", "5004").detail.find(c.unknownHost), std::string::npos);
        EXPECT_NE(testWith("127.0.0.1", "0").detail.find(c.portOutOfRange), std::string::npos);
    }
}

} // namespace
