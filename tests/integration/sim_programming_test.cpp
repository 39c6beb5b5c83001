// The simulated panel's programming data: what a scenario seeds, and where.
#include "sim/installation.h"
#include "sim/programming_data.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SimProgramming, RefusesWhatThePanelCannotHold) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The refusal comes from fromJson itself, before any panel exists. Each message names the key
    // by its path or the model and release that do not fit.
    for (const Case& c : {
             Case{R"({"model": "701", "release": "1.0", "programming": {"pattern": 1}})",
                  "model 00701 has no programming-data layout at release 1.0"},
             Case{R"({"release": "5.1", "programming": {"regions": {"codes": "00"}}})",
                  "programming.regions.codes: release 5.1 has no such region"},
             Case{R"({"model": "701", "release": "5.1", "programming": {"regions": {"word1": "00 01 02"}}})",
                  "programming.regions.word1: more bytes than the region holds"},
             Case{R"({"programming": {"seed": 1}})", "programming: unknown key \"seed\""},
         }) {
        SCOPED_TRACE(c.json);
        try {
            sim::Scenario::fromJson(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const sim::ScenarioError& e) {
            // A substring is enough, so the message may carry more text around the part checked
            // here.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(SimProgramming, PatternRegionsAndCounterInTheirPlaces) {
    // Three sources meet here: the pattern fills the regions, the bytes given for iconTable
    // replace the start of that region, and the counter is put in its own places.
    sim::Installation panel(sim::Scenario::fromJson(
        R"({"model": "704", "release": "4.0",
            "programming": {"pattern": 9, "regions": {"iconTable": "10 14 ff"}, "counter": "0x01020304"}})"));
    // iconTable starts at 0xCF00. Three bytes were given, so the fourth still holds the pattern,
    // which depends on the address and on the pattern number.
    EXPECT_EQ(panel.memory(255, 0, 0xCF00, 4),
              (Bytes{0x10, 0x14, 0xFF, sim::programming::patternByte(0xCF03, 9)}));
    EXPECT_EQ(panel.memory(255, 0, 0, 1), Bytes{sim::programming::patternByte(0, 9)});
    // The counter is stored lowest byte first, so 0x01020304 reads 4, 3, 2, 1. It is held twice,
    // here in bank 0 and below in bank 255.
    EXPECT_EQ(panel.memory(0, 0, 0x0D2E, 4), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(panel.memory(255, 0, 0xCB00, 4), (Bytes{4, 3, 2, 1}));
    // Outside every region the memory is as erased.
    EXPECT_EQ(panel.memory(255, 0, 0xBE58, 1), Bytes{0xFF});
}

TEST(SimProgramming, RegionsOfEachLayout) {
    // No regions means no layout, which is the case that RefusesWhatThePanelCannotHold sees
    // refused for this model and release.
    EXPECT_TRUE(sim::programming::regions("00701", "1.0").empty());
    EXPECT_EQ(sim::programming::regions("00702", "1.0").size(), 8u);
    // The same model has eight regions at 1.0 and six at 2.1, so a table cannot be chosen by model
    // alone.
    EXPECT_EQ(sim::programming::regions("00702", "2.1").size(), 6u);
    EXPECT_EQ(sim::programming::regions("00703", "3.0").size(), 8u);
    EXPECT_EQ(sim::programming::regions("00704", "5.1").size(), 9u);
    // The order of the list counts here: iconTable has to be its last entry.
    EXPECT_EQ(sim::programming::regions("00704", "2.0").back().name, "iconTable");
}

TEST(SimProgramming, LayoutEntriesAndMemoryGoOverThePattern) {
    // The pattern must be written first. If it came after the other two, it would wipe out the
    // single bytes they set.
    sim::Installation panel(sim::Scenario::fromJson(
        R"({"model": "702", "release": "5.1", "programming": {"pattern": 1},
            "layout": {"codeRecords": "aa"}, "memory": {"255": {"0x0000": "bb"}}})"));
    // The code records of this model and release start at 0x3058. One byte was given, and the next
    // one still shows the pattern.
    EXPECT_EQ(panel.memory(255, 0, 0x3058, 2), (Bytes{0xAA, sim::programming::patternByte(0x3059, 1)}));
    EXPECT_EQ(panel.memory(255, 0, 0, 1), Bytes{0xBB});
}

} // namespace
