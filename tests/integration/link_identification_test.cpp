/*
 * Checks how PanelInfo turns the model code and release text read from a panel into indexes, and
 * what then depends on them. The layout addresses, the status word and the frame size all follow
 * from model and release. Part of the outcome, the release flag and the frame size, lives in the
 * link and not in PanelInfo, so it outlasts the PanelInfo object and ends with the connection.
 */
#include "link_sim_fixture.h"
#include "panel/panel_info.h"

namespace {

using PanelIdentification = LinkAgainstSimulator;

TEST_F(PanelIdentification, RecognisesEveryModelAndRelease) {
    // Model indexes do not follow the numbers: 702, 703 and 704 give 0 to 2 and 701 gives 3.
    // Releases 2.0 and 2.1 share index 1, and the release flag is set from 3.0 on.
    const struct {
        const char* code;
        const char* release;
        int model;
        int releaseIndex;
        bool releaseFlag;
    } cases[] = {
        {"00702", "1.0", 0, 0, false}, {"00703", "2.0", 1, 1, false}, {"00704", "2.1", 2, 1, false},
        {"00701", "3.0", 3, 2, true},  {"00702", "4.0", 0, 3, true},  {"00703", "5.0", 1, 4, true},
        {"00701", "5.1", 3, 5, true},
    };
    int port = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.release);
        // The fixture keeps earlier installations running until the test ends, so each case gets a
        // COM port of its own.
        startPanel(panelScenario(c.code, c.release), port);
        ASSERT_EQ(link.open(port), 0) << link.openFailureText();
        PanelInfo info(link);
        int model = -1;
        int release = -1;
        ASSERT_EQ(info.identify(model, release), 0);
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(release, c.releaseIndex);
        EXPECT_EQ(link.releaseFlag(), c.releaseFlag);
        EXPECT_EQ(info.modelCodeText(), c.code);
        EXPECT_EQ(info.releaseText(), c.release);
        link.close();
        ++port;
    }
}

TEST_F(PanelIdentification, UnknownTextsAndLinkFailuresFail) {
    const struct {
        const char* name;
        const char* code;
        const char* release;
        bool linkFails;
    } cases[] = {
        {"unknown model", "00705", "5.1", false},
        {"unknown release", "00702", "5.2", false},
        {"model code with a trailing blank", "0070 ", "5.1", false},
        {"no good answer", "00702", "5.1", true},
    };
    int port = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Installation& panel = startPanel(panelScenario(c.code, c.release), port);
        // A block gets up to ten attempts, so the number of faults must be large enough to outlast
        // the retries of identify and of the later calls, which need the panel as well.
        if (c.linkFails)
            panel.failNextFrames(sim::FaultKind::BadChecksum, 100);
        ASSERT_EQ(link.open(port), 0);
        PanelInfo info(link);
        int model = -1;
        int release = -1;
        EXPECT_EQ(info.identify(model, release), 1);
        EXPECT_EQ(model, -1) << "outputs untouched";
        EXPECT_FALSE(link.releaseFlag());
        EXPECT_EQ(info.layoutAddress(LayoutTable::statusWord), noLayoutAddress);
        // 2 stands apart from the 0 and 1 of a test that could be made: the status is not known.
        EXPECT_EQ(info.status(StatusTest::programmingMode), 2);
        link.close();
        ++port;
    }
}

TEST_F(PanelIdentification, StatusTestsReadTheStatusWordOfTheIdentifiedLayout) {
    // Test 0 looks at bit 6 of byte 1, test 1 at bit 3 of byte 1 being clear, test 2 at bit 7 of
    // byte 1 being clear, and test 3 at bit 3 of byte 0. For example 0x88 has bits 7 and 3 set and
    // bit 6 clear, so the first three give 0.
    const struct {
        const char* name;
        std::array<std::uint8_t, 2> word;
        int expected[4];
    } cases[] = {
        {"idle, disarmed", {0x00, 0x88}, {0, 0, 0, 0}},
        {"programming mode", {0x00, 0xC8}, {1, 0, 0, 0}},
        {"armed", {0x00, 0x80}, {0, 1, 0, 0}},
        {"byte 1 bit 7 clear", {0x00, 0x08}, {0, 0, 1, 0}},
        {"byte 0 bit 3 set", {0x08, 0x88}, {0, 0, 0, 1}},
        {"everything", {0xFF, 0x40}, {1, 1, 1, 1}},
    };
    int port = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario scenario = panelScenario("00704", "2.0");
        scenario.statusWord = c.word;
        sim::Installation& panel = startPanel(scenario, port);
        ASSERT_EQ(link.open(port), 0);
        // identify is not called here: status works out model and release by itself before it can
        // pick the address of the word.
        PanelInfo info(link);
        for (int test = 0; test < 4; ++test)
            EXPECT_EQ(info.status(test), c.expected[test]) << "test " << test;
        EXPECT_EQ(info.status(9), 0) << "any other test";
        // Model 704 at release "2.0" keeps its status word at its own address.
        EXPECT_EQ(panel.frames().back().address, 0x0D22u);
        link.close();
        ++port;
    }
}

TEST_F(PanelIdentification, LayoutAddressFollowsTheIdentifiedModelAndRelease) {
    // The 704 rows show why the release matters as well as the model: the same table entry moves
    // from 0x0D22 at 2.0 to 0x0D24 at 5.0.
    const struct {
        const char* code;
        const char* release;
        int table;
        std::uint16_t expected;
    } cases[] = {
        {"00701", "1.0", LayoutTable::expandersLost, 0},
        {"00702", "3.0", LayoutTable::gsmLost, noLayoutAddress},
        {"00704", "2.0", LayoutTable::statusWord, 0x0D22},
        {"00704", "5.0", LayoutTable::statusWord, 0x0D24},
        {"00703", "5.1", LayoutTable::codesAndKeys18, 0x67CC},
    };
    int port = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.release);
        startPanel(panelScenario(c.code, c.release), port);
        ASSERT_EQ(link.open(port), 0);
        EXPECT_EQ(PanelInfo(link).layoutAddress(c.table), c.expected);
        link.close();
        ++port;
    }
}

TEST_F(PanelIdentification, FrameSizesFollowIdentificationUntilClose) {
    sim::Scenario scenario = panelScenario("00702", "5.1");
    // The panel must have this device, or the read from 0x46 further down would find nobody to
    // answer.
    scenario.devices.push_back({0x46, 0});
    sim::Installation& panel = startPanel(scenario);
    ASSERT_EQ(link.open(1), 0);
    std::vector<std::uint8_t> buffer(250);

    int model = 0;
    int release = 0;
    ASSERT_EQ(PanelInfo(link).identify(model, release), 0);
    // Identification has sent frames of its own; counting them here lets the comparison start at
    // the first frame of the blocks.
    std::size_t seen = panel.frames().size();
    ASSERT_EQ(link.readBlock(buffer.data(), 0x1000, 250, 0, 0), 0);
    ASSERT_EQ(link.readBlock(buffer.data(), 0, 250, 0x46, 0), 0);
    // The 250 bytes of the panel itself go as 100 + 100 + 50, while the same amount from device
    // 0x46 still goes as 3 x 66 + 52. The larger frame applies to the panel's own memory here, not
    // to the device.
    std::vector<std::uint16_t> lengths = frameLengths(panel);
    EXPECT_EQ(std::vector<std::uint16_t>(lengths.begin() + seen, lengths.end()),
              (std::vector<std::uint16_t>{100, 100, 50, 66, 66, 66, 52}));

    link.close();
    ASSERT_EQ(link.open(1), 0);
    seen = panel.frames().size();
    ASSERT_EQ(link.readBlock(buffer.data(), 0x1000, 250, 0, 0), 0);
    lengths = frameLengths(panel);
    EXPECT_EQ(std::vector<std::uint16_t>(lengths.begin() + seen, lengths.end()),
              (std::vector<std::uint16_t>{66, 66, 66, 52}))
        << "a new open forgets the release until the panel is identified again";
}

TEST_F(PanelIdentification, OlderReleasesKeep66ByteFrames) {
    sim::Installation& panel = startPanel(panelScenario("00704", "2.1"));
    ASSERT_EQ(link.open(1), 0);
    int model = 0;
    int release = 0;
    ASSERT_EQ(PanelInfo(link).identify(model, release), 0);
    const std::size_t seen = panel.frames().size();
    std::vector<std::uint8_t> buffer(100);
    ASSERT_EQ(link.readBlock(buffer.data(), 0x1000, 100, 0, 0), 0);
    // A 100-byte block at release 5.1 would fit one frame; here the first one after identification
    // stops at 66. at() throws if no frame was sent.
    EXPECT_EQ(frameLengths(panel).at(seen), 66);
}

} // namespace
