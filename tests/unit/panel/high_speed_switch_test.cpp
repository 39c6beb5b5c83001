/*
 * switchToHighSpeed is run against the fixture's simulated panel, which records requests and can
 * spoil its answers by script. The function first probes at 115200, commands the switch only if
 * that fails, then probes again. The outcome names the way taken, link.highSpeed() holds the speed
 * that remains, and a port the function opened is closed again. User messages go to the sink,
 * whose answer is set before the call because the box is shown inside it.
 */
#include "panel/high_speed_switch.h"

#include "panel_link_fixture.h"
#include "text/message_catalogue.h"

namespace {

using HighSpeedSwitchTest = PanelLinkTest;

TEST_F(HighSpeedSwitchTest, RefusedWhileTheLinkIsOpen) {
    ASSERT_EQ(link.open(port), 0);
    sink.answer(Answer::Ok);
    EXPECT_EQ(switchToHighSpeed(sink, port), HighSpeedOutcome::Refused);
    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_EQ(sink.questions()[0].text, "Impossibile cambiare il bitrate: la seriale e' gia' aperta");
    EXPECT_EQ(sink.questions()[0].caption, MessageCatalogue::text(71));
    EXPECT_FALSE(link.highSpeed());
    EXPECT_TRUE(link.isOpen());
    // The refusal comes before any traffic, and the connection already in use stays open at its
    // old speed.
    EXPECT_TRUE(panel.requests().empty());
}

TEST_F(HighSpeedSwitchTest, PanelAlreadyAtHighSpeedIsOnlyProbed) {
    EXPECT_EQ(switchToHighSpeed(sink, port), HighSpeedOutcome::PanelAnswered);
    EXPECT_TRUE(link.highSpeed());
    EXPECT_FALSE(link.isOpen());
    // One good answer to the model code request is enough, so no switch command follows.
    ASSERT_EQ(panel.requests().size(), 1u);
    EXPECT_EQ(panel.requests()[0].address, 0x4005u);
    EXPECT_EQ(link.frameSizeFor(0x46), 768);
}

TEST_F(HighSpeedSwitchTest, SilentPanelIsToldFourTimesToSwitchAndHeardAtTheNewSpeed) {
    panel.script({Fault::BadChecksum, Fault::BadChecksum}); // two probing attempts at 115200
    EXPECT_EQ(switchToHighSpeed(sink, port), HighSpeedOutcome::SwitchCommanded);
    const auto requests = panel.requests();
    // Two spoiled probes, four commands and one good probe make seven; once the script is used up,
    // the panel answers normally.
    ASSERT_EQ(requests.size(), 7u);
    for (std::size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(requests[i].command, 0x01);
        EXPECT_EQ(requests[i].address, 0x400Du);
        EXPECT_EQ(requests[i].data, (std::vector<std::uint8_t>{0, 0}));
    }
    EXPECT_EQ(requests[6].address, 0x4005u) << "the model code, read at 115200";
    EXPECT_TRUE(link.highSpeed());
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(sink.questions().empty());
}

TEST_F(HighSpeedSwitchTest, PanelThatStaysSilentAfterTheCommandLeavesTheLinkAt57600) {
    // Two probes before the command, the four commands answered, two probes after it.
    panel.script({Fault::BadChecksum, Fault::BadChecksum, Fault::None, Fault::None, Fault::None, Fault::None,
                  Fault::BadChecksum, Fault::BadChecksum});
    sink.answer(Answer::Ok);
    EXPECT_EQ(switchToHighSpeed(sink, port), HighSpeedOutcome::SwitchNotTaken);
    EXPECT_EQ(panel.requests().size(), 8u);
    // The speed flag is taken back although the command was sent, since nothing was heard at
    // 115200.
    EXPECT_FALSE(link.highSpeed());
    EXPECT_FALSE(link.isOpen());
    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_NE(sink.questions()[0].text.find("115200"), std::string::npos) << sink.questions()[0].text;
    EXPECT_EQ(sink.questions()[0].caption, MessageCatalogue::text(71));
}

TEST_F(HighSpeedSwitchTest, PortThatCannotBeOpenedLeavesTheSpeedAlone) {
    // An empty port map makes every open fail, whatever the port number.
    link.setPortMap(ComPortMap({}, false));
    // Both starting speeds are tried, so a failure path that simply reset the flag to 57600 would
    // be caught in the second round.
    for (const bool switchedBefore : {false, true}) {
        SCOPED_TRACE(switchedBefore ? "switched before" : "at 57600");
        link.setHighSpeed(switchedBefore);
        sink.answer(Answer::Ok);
        EXPECT_EQ(switchToHighSpeed(sink, 4), HighSpeedOutcome::PortUnavailable);
        EXPECT_EQ(link.highSpeed(), switchedBefore);
        ASSERT_FALSE(sink.questions().empty());
        const std::string& box = sink.questions().back().text;
        // Only the start is compared, so the box may add details after message 76.
        EXPECT_EQ(box.rfind(MessageCatalogue::text(76), 0), 0u) << box;
    }
    EXPECT_EQ(sink.questions().size(), 2u);
}

} // namespace
