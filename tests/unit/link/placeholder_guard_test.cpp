/*
 * Checks which link targets count as a simulator and how the guard treats placeholder firmware on
 * its way to a target. The first two tests ask the real classification and the image catalogue
 * directly; the fixture then swaps the simulator check for a lambda, so that a path such as
 * /dev/null can play a real port. The guard's verdict is read from the return value of
 * firmwareMayBeSent and from the questions the sink recorded. The last test covers the step before
 * that: how a port map or the LAN settings become a target.
 */
#include "link/placeholder_guard.h"

#include "fake_panel.h"
#include "images/catalogue.h"
#include "images/device_secrets.h"
#include "images/placeholder_items.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "support/scripted_sink.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Kind = LinkTarget::Kind;

TEST(SimulatorTarget, PseudoTerminalsAndLoopbackHostsOnly) {
    FakePanel panel{device_secrets::linkKeys[1]}; // its device path is a link to a pty
    struct Case {
        LinkTarget target;
        bool simulator;
    };
    const Case cases[] = {
        {{Kind::SerialDevice, panel.devicePath().string()}, true},
        {{Kind::SerialDevice, "/dev/null"}, false},
        {{Kind::SerialDevice, "/dev/ttyUSB0"}, false},
        {{Kind::SerialDevice, "/no/such/device"}, false},
        {{Kind::NetworkHost, "127.0.0.1"}, true},
        {{Kind::NetworkHost, "127.1.2.3"}, true},
        {{Kind::NetworkHost, "localhost"}, true},
        {{Kind::NetworkHost, "LocalHost"}, true},
        {{Kind::NetworkHost, "::1"}, true},
        {{Kind::NetworkHost, "192.168.1.77"}, false},
        {{Kind::NetworkHost, "128.0.0.1"}, false},
        {{Kind::NetworkHost, "panel.example"}, false},
        {{Kind::NetworkHost, "::ffff:192.168.1.1"}, false},
        {{Kind::Nothing, ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimulatorTarget::isSimulator(c.target), c.simulator) << c.target.name;
}

TEST(PlaceholderItems, ItemsAndTheirWindowsOfAGeneratedBuild) {
    if (!ImageCatalogue::carriesPlaceholders())
        GTEST_SKIP() << "built with vendor files";
    EXPECT_TRUE(ImageCatalogue::isPlaceholder(SirenImage));
    // A window cut from an image has to be recognised as well, not just the whole item.
    EXPECT_TRUE(ImageCatalogue::isPlaceholder(SirenImage.window(128, 128)));
    EXPECT_FALSE(ImageCatalogue::isPlaceholder(FirmwareImage())) << "nothing of an empty image is sent";
}

// The guard with the simulator check replaced, as a test of a real port needs it.
class PlaceholderGuardTest : public ::testing::Test {
  protected:
    void SetUp() override { MessageCatalogue::select(MessageCatalogue::English); }
    void TearDown() override {
        // The check and the language are static state that outlives a test. The lambda may hold
        // references to locals of the test body, so it must be gone before another test asks the
        // check.
        SimulatorTarget::overrideCheck(nullptr);
        MessageCatalogue::select(MessageCatalogue::Italian);
    }
    ScriptedSink sink;
    const std::array<FirmwareImage, 2> images{SirenImage, SirenKernel};
};

TEST_F(PlaceholderGuardTest, RefusesARealPortWithABoxThatSaysWhyAndWhatToDo) {
    if (!ImageCatalogue::carriesPlaceholders())
        GTEST_SKIP() << "built with vendor files";
    LinkTarget checked;
    // Calls every target a real port and keeps the one it was asked about, to show that the guard
    // passes on the target it was given.
    SimulatorTarget::overrideCheck([&](const LinkTarget& target) {
        checked = target;
        return false;
    });
    // Queued before the call, because the box comes up inside firmwareMayBeSent. Ok merely closes
    // the box: the result is still false.
    sink.answer(Answer::Ok);
    // An existing device that stands in for a real port.
    EXPECT_FALSE(firmwareMayBeSent(sink, images, {Kind::SerialDevice, "/dev/null"}));
    EXPECT_EQ(checked.name, "/dev/null");
    ASSERT_EQ(sink.questions().size(), 1u);
    const std::string& box = sink.questions()[0].text;
    EXPECT_NE(box.find("placeholder firmware"), std::string::npos) << box;
    EXPECT_NE(box.find("VESTA_VENDOR_DIR"), std::string::npos) << box;
    EXPECT_EQ(sink.questions()[0].caption, MessageCatalogue::text(71));
}

TEST_F(PlaceholderGuardTest, LetsTheSimulatorAndUnreachableTargetsThrough) {
    SimulatorTarget::overrideCheck([](const LinkTarget&) { return true; });
    EXPECT_TRUE(firmwareMayBeSent(sink, images, {Kind::SerialDevice, "/dev/pts/7"}));
    // From here on the check says no, so each pass below must have a reason other than the
    // simulator.
    SimulatorTarget::overrideCheck([](const LinkTarget&) { return false; });
    // A COM number that names nothing: the open fails and says so by itself.
    EXPECT_TRUE(firmwareMayBeSent(sink, images, {}));
    // A device that is not there: the open fails and says why by itself.
    EXPECT_TRUE(firmwareMayBeSent(sink, images, {Kind::SerialDevice, "/nonexistent/ttyUSB9"}));
    // Nothing to send.
    EXPECT_TRUE(firmwareMayBeSent(sink, {}, {Kind::SerialDevice, "/dev/ttyUSB0"}));
    // A pass must also be silent: the four calls above share this sink.
    EXPECT_TRUE(sink.questions().empty());
}

TEST(PanelLinkTarget, TheDeviceOfTheComNumberOrTheBoardsHostInLanMode) {
    PanelLink link;
    // Only COM3 is mapped, so 3 gives its device and 4 gives Kind::Nothing.
    link.setPortMap(ComPortMap({{3, "/dev/ttyUSB2"}}, false));
    const LinkTarget serial = panelLinkTarget(link, 3);
    EXPECT_EQ(serial.kind, Kind::SerialDevice);
    EXPECT_EQ(serial.name, "/dev/ttyUSB2");
    EXPECT_EQ(panelLinkTarget(link, 4).kind, Kind::Nothing);

    LanLink lan;
    lan.setBoard("192.168.1.77", 5004, "");
    link.setLanMode(true);
    link.setLanTransport(&lan);
    // Still COM3, and the map is still set, but in LAN mode the board decides. The name is the
    // host alone, without the port 5004.
    const LinkTarget board = panelLinkTarget(link, 3);
    EXPECT_EQ(board.kind, Kind::NetworkHost);
    EXPECT_EQ(board.name, "192.168.1.77");
}

} // namespace
