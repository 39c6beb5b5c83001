/*
 * Runs the port scan, the brand search and the brand conversion against simulated panels. Each
 * test maps COM ports to panels or to a missing device, scripts the answers to the questions it
 * expects, and calls the command with the shared sink and context. Results come back through the
 * return value, context.portNumber, the log and the global currentBrand, which the fixture sets to
 * brand 1 before each test.
 */
#include "link_sim_fixture.h"
#include "panel/panel_commands.h"
#include "panel/panel_info.h"
#include "text/message_catalogue.h"

#include <array>

namespace {

using PanelCommands = LinkAgainstSimulator;

// Port 1 has no device, port 2 an unknown model, ports 3 and 4 known ones. The scan has to get
// past the first two and return 3 without sending anything to port 4.
TEST_F(PanelCommands, SearchPanelSkipsMissingPortsAndUnknownModels) {
    mapMissingDevice(1);
    sim::Installation& unknown = startPanel(panelScenario("00799"), 2);
    startPanel(panelScenario("00702"), 3);
    sim::Installation& later = startPanel(panelScenario("00703"), 4);
    // Planted so that the exact comparison of the log below fails if the scan does not clear it
    // first.
    sink.log("old line\n");

    EXPECT_EQ(scanPorts(sink, context), 3);
    EXPECT_EQ(context.portNumber, 3);
    EXPECT_EQ(sink.logText(), MessageCatalogue::text(1) + "COM3: " + *link.devicePath(3) + "\n")
        << "the 702's line and the device the number stands for, after clearing the log";
    EXPECT_EQ(unknown.frames().size(), 1u) << "one frame, no retries";
    EXPECT_TRUE(later.frames().empty()) << "the scan stops at the first known model";
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(sink.questions().empty());
}

TEST_F(PanelCommands, SearchPanelWithoutAnyKnownPanelSaysSo) {
    mapMissingDevice(1);
    startPanel(panelScenario("00799"), 2);
    sink.answer(Answer::Ok);
    // A number set beforehand shows that a scan without a result returns 0 but leaves the
    // context's port alone.
    context.portNumber = 7;
    EXPECT_EQ(scanPorts(sink, context), 0);
    EXPECT_EQ(context.portNumber, 7);
    EXPECT_EQ(sink.logText(), MessageCatalogue::text(191));
    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_EQ(sink.questions()[0].text, MessageCatalogue::text(191));
    EXPECT_EQ(sink.questions()[0].caption, MessageCatalogue::text(71));
    EXPECT_FALSE(link.isOpen());
}

TEST_F(PanelCommands, BrandSearchFindsABrand2PanelOnTheThirdAttempt) {
    sim::Installation& panel = startPanel(panelScenario("00704", "5.1", 2));
    selectBrand(1);
    const BrandSearchResult result = searchPanel(sink, context);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.brandIndex, 2);
    EXPECT_EQ(result.foundText, "Individuata centrale KELDA");
    EXPECT_EQ(result.modelCode, "00704");
    EXPECT_EQ(currentBrand, ImageCatalogue::brandRow(2));
    // The search tries brands 0, 1 and 2 in that order, whatever brand was selected. A frame under
    // a wrong key counts as rejected and does not appear in frames(), hence 2 rejected and 1
    // received.
    EXPECT_EQ(panel.counters().framesRejected, 2) << "one frame under each of the other two keys";
    EXPECT_EQ(panel.frames().size(), 1u);
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(sink.questions().empty());
}

TEST_F(PanelCommands, BrandSearchStopsAtTheFirstBrandThatAnswers) {
    sim::Installation& panel = startPanel(panelScenario("00701", "2.0", 0));
    const BrandSearchResult result = searchPanel(sink, context);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.brandIndex, 0);
    EXPECT_EQ(result.foundText, "Individuata centrale Corvane");
    EXPECT_EQ(currentBrand, ImageCatalogue::brandRow(0));
    // Brand 1 was selected by the fixture, yet nothing was rejected: the search begins at brand 0
    // and not at the current brand.
    EXPECT_EQ(panel.counters().framesRejected, 0);
}

TEST_F(PanelCommands, BrandSearchWithoutAnswerLeavesBrand2) {
    sim::Installation& panel = startPanel(panelScenario("00704", "5.1", 2));
    // Only a frame under the panel's own key uses up the fault, so it swallows the third attempt,
    // the one that would have succeeded.
    panel.failNextFrames(sim::FaultKind::NoReply, 1);
    sink.answer(Answer::Ok);
    const BrandSearchResult result = searchPanel(sink, context);
    EXPECT_FALSE(result.found);
    // A failed search does not put back the brand selected before it; the last one tried stays
    // current.
    EXPECT_EQ(currentBrand, ImageCatalogue::brandRow(2));
    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_EQ(sink.questions()[0].text, "Nessuna centrale individuata");
    EXPECT_EQ(sink.questions()[0].caption, "Message");
    EXPECT_FALSE(link.isOpen());
}

TEST_F(PanelCommands, BrandSearchOnAPortThatCannotBeOpened) {
    mapMissingDevice(1);
    selectBrand(1);
    sink.answer(Answer::Ok);
    EXPECT_FALSE(searchPanel(sink, context).found);
    ASSERT_EQ(sink.questions().size(), 1u);
    // rfind with position 0 tests for a prefix: the message starts with the catalogue text and
    // names the device further on.
    EXPECT_EQ(sink.questions()[0].text.rfind(MessageCatalogue::text(76), 0), 0u);
    EXPECT_NE(sink.questions()[0].text.find("/dev/no-such-serial-device"), std::string::npos);
    EXPECT_EQ(sink.questions()[0].caption, "Message");
    EXPECT_EQ(currentBrand, ImageCatalogue::brandRow(1)) << "unchanged";
}

// What a brand button's procedure saw of the brand, and whether it could talk to the panel.
struct SeenByProcedure {
    BrandRecord brand;
    bool panelAnswered = false;
};

// The returned procedure holds a reference to `seen`, which must therefore outlive it. It copies
// currentBrand at the moment it runs, then reads five bytes to prove that the link key in force
// suits the panel; if the open fails, panelAnswered stays false.
BrandProcedure recordingProcedure(SeenByProcedure& seen) {
    return [&seen](ProgressSink&, ProcedureContext& context) {
        seen.brand = currentBrand;
        PanelLink& link = panelLink();
        if (link.open(context.portNumber) == 0) {
            std::array<std::uint8_t, 5> code{};
            seen.panelAnswered = link.readBlock(code.data(), 0x4005, 5, 0, 0) == 0;
            link.close();
        }
    };
}

// While the procedure runs, currentBrand is a mixture: link key, brand code and images of the
// detected brand 0, but the index of the chosen brand 1. With the chosen key the panel would not
// answer. The full chosen record is in place once runForBrand returns.
TEST_F(PanelCommands, ConvertingABrand0DeviceTalksWithBrand0KeyUntilDone) {
    startPanel(panelScenario("00702", "5.1", 0));
    SeenByProcedure seen;
    ASSERT_TRUE(runForBrand(sink, context, 1, BrandRunTarget::Device, recordingProcedure(seen)));

    const BrandRecord& detected = ImageCatalogue::brandRow(0);
    const BrandRecord& chosen = ImageCatalogue::brandRow(1);
    EXPECT_TRUE(seen.panelAnswered);
    EXPECT_EQ(seen.brand.linkKey, detected.linkKey);
    EXPECT_EQ(seen.brand.brandIndex, chosen.brandIndex);
    EXPECT_EQ(seen.brand.brandCode, detected.brandCode);
    EXPECT_EQ(seen.brand.image702, detected.image702);
    EXPECT_EQ(currentBrand, chosen) << "afterwards the chosen brand, key included";
}

// The mixture is the other way round for firmware: key, page and index stay those of the detected
// brand 0, while brand code, images and lengths come from the chosen brand 2.
TEST_F(PanelCommands, ConvertingAPanelTakesTheChosenImagesAndBrandCode) {
    startPanel(panelScenario("00703", "5.1", 0));
    SeenByProcedure seen;
    ASSERT_TRUE(runForBrand(sink, context, 2, BrandRunTarget::PanelFirmware, recordingProcedure(seen)));

    const BrandRecord& detected = ImageCatalogue::brandRow(0);
    const BrandRecord& chosen = ImageCatalogue::brandRow(2);
    EXPECT_TRUE(seen.panelAnswered);
    EXPECT_EQ(seen.brand.linkKey, detected.linkKey);
    EXPECT_EQ(seen.brand.brandPage, detected.brandPage);
    EXPECT_EQ(seen.brand.brandIndex, detected.brandIndex);
    EXPECT_EQ(seen.brand.brandCode, chosen.brandCode);
    EXPECT_EQ(seen.brand.image703, chosen.image703);
    EXPECT_EQ(seen.brand.length701, chosen.length701);
    EXPECT_EQ(currentBrand, chosen);
}

TEST_F(PanelCommands, ConversionRunsNothingWhenNoPanelAnswers) {
    sim::Installation& panel = startPanel(panelScenario("00702", "5.1", 0));
    panel.failNextFrames(sim::FaultKind::NoReply, 3);
    sink.answer(Answer::Ok);
    bool ran = false;
    EXPECT_FALSE(runForBrand(sink, context, 1, BrandRunTarget::Device,
                             [&](ProgressSink&, ProcedureContext&) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(runForBrand(sink, context, 3, BrandRunTarget::Device, [&](ProgressSink&, ProcedureContext&) {
        ran = true;
    })) << "a brand the table does not have";
    // Both calls share `ran` and it is not reset between them, so it must still be false from the
    // first.
    EXPECT_FALSE(ran);
}

} // namespace
