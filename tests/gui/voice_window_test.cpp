// The voice board update as an installer runs it: the real window, its
// settings file mapping COM 1 to the simulated demo installation, whose
// voice board is of release 4.00, and the voice button.
#include "instant_clock_window.h"
#include "support/source_tree.h"

#include "app/clock.h"
#include "images/catalogue.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "text/message_catalogue.h"
#include "ui/event_pump.h"

#include <wx/button.h>

#include <filesystem>
#include <thread>

using namespace MainWindowId;

namespace {

// The four bytes here hold the board's release as text: "4.00" before the update, "5.00" after a
// complete one.
constexpr std::uint32_t markerAddress = 0x41FFF0;

class VoiceWindowTest : public InstantClockWindowTest {
  protected:
    void SetUp() override {
        InstantClockWindowTest::SetUp();
        const auto demo = sourceTreeFile("sim/scenarios/demo.json");
        installation_ = std::make_unique<sim::Installation>(sim::Scenario::fromFile(demo));
        installation_->start();
        // The path of the simulated port goes into the settings file, so the installation has to
        // exist before the window is started.
        startWindow("[parametri]\nlingua=1\n[serial]\ncom1=" + installation_->ptyPath() + "\ndefaults=0\n");
    }
    void TearDown() override {
        // The window goes first, while the installation behind its port is still running. The null
        // check covers a SetUp() that ended before creating it.
        InstantClockWindowTest::TearDown();
        if (installation_)
            installation_->stop();
    }

    std::string marker() { return text(installation_->memory(254, 0, markerAddress, 4)); }
    static std::string text(const std::vector<std::uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }
    // Counts the writes to address 0x4005 of bank 0, which both tests expect exactly once, whether
    // the update completes or is stopped.
    int voiceDoneCommands() {
        int count = 0;
        for (const sim::MemoryWrite& write : installation_->writes())
            count += write.bank == 0 && write.address == 0x4005;
        return count;
    }

    std::unique_ptr<sim::Installation> installation_;
};

TEST_F(VoiceWindowTest, VoiceButtonBringsTheDemoBoardTo500) {
    ASSERT_EQ(marker(), "4.00");
    // The boxes are expected in this order. Yes to message 172 goes straight on with the update,
    // whereas No, in the next test, leads to message 173.
    wxTEST_DIALOG(click(ID_BUTTON7), ExpectMessageBox(message(172), "Message", wxID_YES),
                  ExpectMessageBox(message(90), "Message", wxID_OK));

    EXPECT_EQ(logText(), "Found panel Tessora 15 terminali\nPhase 1\n" + message(44).utf8_string() +
                             MessageCatalogue::format(45, 484) + "Update completed successfully!\n");
    EXPECT_EQ(marker(), "5.00");
    const std::uint8_t* reference = VoiceReferenceSet.data();
    // Table entries are ten bytes long and message n starts at (n - 1) * 10, so message 484
    // occupies offsets 4830 to 4839 on the board and in the reference.
    EXPECT_EQ(installation_->memory(254, 0, (484 - 1) * 10, 10),
              std::vector<std::uint8_t>(reference + (484 - 1) * 10, reference + 484 * 10));
    EXPECT_EQ(voiceDoneCommands(), 1);
    auto* voice = control<wxButton>(ID_BUTTON7);
    EXPECT_EQ(voice->GetLabel(), "Voice\nRev.5.00");
    EXPECT_TRUE(voice->IsEnabled());
}

TEST_F(VoiceWindowTest, AClickDuringTheFormatAsksToStopAndYesStopsAtTheNextMessage) {
    // The user clicks the voice button again once the format is under way;
    // only the queueing of the click happens on the other thread.
    wxButton* voice = control<wxButton>(ID_BUTTON7);
    // The 150 frames make sure that the update is under way. wxQueueEvent may be called from
    // another thread and takes ownership of the event, whereas processing it directly would run
    // window code off the main thread. If the frames do not arrive within 30 seconds nothing is
    // queued, and the third box expected below never opens.
    std::thread user([this, voice] {
        if (installation_->waitForFrames(150, std::chrono::seconds(30)))
            wxQueueEvent(voice, new wxCommandEvent(wxEVT_BUTTON, ID_BUTTON7));
    });
    // The first two boxes start the procedure; the third is the question raised by the queued
    // click, which is handled while this outer click is still being processed.
    wxTEST_DIALOG(click(ID_BUTTON7), ExpectMessageBox(message(172), "Message", wxID_NO),
                  ExpectMessageBox(message(173), "Message", wxID_YES),
                  ExpectMessageBox(message(72), message(73), wxID_YES));
    user.join();

    const std::string log = logText();
    EXPECT_NE(log.find(MessageCatalogue::format(45, 1)), std::string::npos);
    EXPECT_EQ(log.find(MessageCatalogue::format(45, 485)), std::string::npos)
        << "stopped at the next message";
    EXPECT_EQ(log.find("Update completed successfully!"), std::string::npos);
    // The message being written when the user said Yes is the last, and it is whole.
    const std::size_t lastLine = log.rfind("Writing ");
    ASSERT_NE(lastLine, std::string::npos);
    // "Writing " is eight characters long, so the number starts there, and stoi stops at the first
    // character that is not a digit.
    const int last = std::stoi(log.substr(lastLine + 8));
    // Only bank 254 is kept, because the write to 0x4005 in bank 0 would otherwise be mixed in
    // with the message data.
    std::vector<sim::MemoryWrite> voiceWrites;
    for (const sim::MemoryWrite& write : installation_->writes())
        if (write.bank == 254)
            voiceWrites.push_back(write);
    ASSERT_FALSE(voiceWrites.empty());
    // Bytes 4 to 7 of an entry hold the address just past the message, lowest byte first: 34 12 02
    // 00 would mean 0x021234. For message 3 the field is at offset 2 * 10 + 4 = 24. The top byte
    // is widened before its shift because a value of 0x80 or more would not fit a signed int.
    const std::uint8_t* entry = VoiceReferenceSet.data() + (last - 1) * 10 + 4;
    const std::uint32_t lastEnd = entry[0] | entry[1] << 8 | entry[2] << 16 | std::uint32_t{entry[3]} << 24;
    // The last write must end exactly at that address, which shows that the message was not cut
    // short.
    EXPECT_EQ(voiceWrites.back().address + voiceWrites.back().data.size(), lastEnd);
    EXPECT_EQ(marker(), "4.00") << "the marker is not written";
    EXPECT_EQ(voiceDoneCommands(), 1);
    EXPECT_EQ(voice->GetLabel(), "Voice\nRev.5.00");
}

} // namespace
