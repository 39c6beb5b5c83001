// The service buttons of the panel's programming data in the real window:
// "Save codes and keys" against a simulated panel with a voice board, and
// the model conversion refusing a 704.
#include "window_fixture.h"

#include "app/clock.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "text/message_catalogue.h"

using namespace MainWindowId;

namespace {

using Bytes = std::vector<std::uint8_t>;

class ProgrammingDataWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        installClock(&clock_);
        panelLink().setProgressSink(nullptr);
    }
    // The window is torn down while the clock is still installed; the clock is then removed before
    // the clock_ member goes, so no pointer to it is left behind.
    void TearDown() override {
        WindowTest::TearDown();
        panelLink().setProgressSink(nullptr);
        installClock(nullptr);
    }

    void startWindowOn(const sim::Installation& installation) {
        startWindow("[parametri]\nlingua=1\n[serial]\ncom1=" + installation.ptyPath() + "\ndefaults=0\n");
    }

    ManualClock clock_;
};

} // namespace

TEST_F(ProgrammingDataWindowTest, SaveCodesAndKeysButton) {
    // The code records are the hex values of the characters 1 to 6, the same six bytes that are
    // looked for at 0x10064 after the save.
    sim::Installation installation(sim::Scenario::fromJson(R"({"model": "702", "release": "5.1",
        "status": {"voiceBoard": true},
        "layout": {"codeRecords": "31 32 33 34 35 36"},
        "memory": {"254": {"0x956": "00 00 01 00 00 00 00 00 00 00", "0x960": "00 10 01 00 00 00 00 00 00 00"}}})"));
    installation.start();
    startWindowOn(installation);
    click(ID_BUTTON15);

    EXPECT_EQ(logText(), "Found panel Tessora 15 terminali\n" + message(178).utf8_string());
    // The model 702 is stored as five digit characters, filled with zeros on the left; the code
    // records begin 100 bytes after its start.
    EXPECT_EQ(installation.memory(254, 0, 0x10000, 5), Bytes({'0', '0', '7', '0', '2'}));
    EXPECT_EQ(installation.memory(254, 0, 0x10064, 6), Bytes({'1', '2', '3', '4', '5', '6'}));
    installation.stop();
}

TEST_F(ProgrammingDataWindowTest, ModelConversionButtonRefusesA704) {
    sim::Installation installation(sim::Scenario::fromJson(R"({"model": "704", "release": "5.1"})"));
    installation.start();
    startWindowOn(installation);
    wxTEST_DIALOG(click(ID_BUTTON18), ExpectMessageBox(message(193), message(126), wxID_OK));
    // The box alone does not prove a refusal, as it could also appear after a change; the panel
    // must have received no write.
    EXPECT_TRUE(installation.writes().empty());
    installation.stop();
}
