// Scenario files: what they may say and the messages for what they may not.
#include "sim/modem/modem_config.h"
#include "sim/net/older_board_scenario.h"
#include "sim/scenario.h"
#include "support/source_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

TEST(SimScenario, RefusesBadFilesSayingWhereAndWhy) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The messages begin with the path of the bad key, with list entries counted from 0. The
    // end-of-bank cases sit right at the limit: two bytes at 0xFFFF need 0x10000, one more than
    // bank 0 has, and three bytes at 0xFFFFFE pass 0xFFFFFF in the same way.
    for (const Case& c : {
             Case{"{", "not valid JSON"},
             Case{R"({"modle": "704"})", "scenario: unknown key \"modle\""},
             Case{R"({"model": "7040"})", "model: \"7040\" is neither"},
             Case{R"({"brand": 3})", "brand: 3 is out of range 0..2"},
             Case{R"({"release": "5.10"})", "release: must be 3 characters"},
             Case{R"({"positionScramble": "yes"})", "positionScramble: must be"},
             Case{R"({"statusWord": "00"})", "statusWord: must be 2 bytes"},
             Case{R"({"memory": {"255": {"0x10": "0g"}}})",
                  "memory.255.0x10: is not a string of hexadecimal"},
             Case{R"({"memory": {"7": {"0x10": "00"}}})", "memory.7: panel memory is bank 0, 254 or 255"},
             Case{R"({"memory": {"0": {"zz": "00"}}})", "memory.0.zz: \"zz\" is not a number"},
             Case{R"({"memory": {"0": {"0xFFFF": "00 01"}}})",
                  "memory.0.0xFFFF: 2 bytes run past the end of bank 0"},
             Case{R"({"memory": {"255": {"0xFFFFFE": "00 01 02"}}})",
                  "memory.255.0xFFFFFE: 3 bytes run past the end of bank 255"},
             Case{R"({"devices": [{"bank": 3, "memory": {"0xFFFFFF": "00 01"}}]})",
                  "devices[0].memory.0xFFFFFF: 2 bytes run past the end of bank 3"},
             Case{R"({"layout": {"keypadsEnrolled": [1]}})", "layout.keypadsEnrolled: no such structure"},
             Case{R"({"release": "4.0", "layout": {"powerCardLost": [0]}})",
                  "layout.powerCardLost: release 4.0 has no such structure"},
             Case{R"({"release": "9.9", "layout": {"keypadsLost": [0]}})", "has no layout tables"},
             Case{R"({"layout": {"keypadsLost": [256]}})", "layout.keypadsLost: 256 is out of range"},
             Case{R"({"devices": [{"page": 1}]})", "devices[0]: needs a \"bank\""},
             Case{R"({"devices": [{"bank": 254}]})", "devices[0].bank: 254 is out of range 1..253"},
             Case{R"({"faults": [{"frame": 1, "kind": "slow"}]})", "faults[0].kind: must be"},
             Case{R"({"faults": [{"frame": 0, "kind": "noReply"}]})", "faults[0].frame: 0 is out of range"},
         }) {
        SCOPED_TRACE(c.json);
        try {
            sim::Scenario::fromJson(c.json);
            // Reached when the file was accepted. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const sim::ScenarioError& e) {
            // Compares a part of the message, so wording around it may change, but the path and
            // the reason must stay.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The JSON reader refuses a number no type can hold with another exception than a syntax error;
// each file must still say that it is not valid JSON, as a ScenarioError that names the file.
TEST(SimScenario, NumberBeyondAnyTypeIsNotValidJsonInEveryFile) {
    // The three readers take the same text but return different types; the lambdas drop the result
    // so that one loop can run them all.
    const struct {
        const char* file;
        std::function<void(std::string_view)> read;
    } readers[] = {
        {"scenario", [](std::string_view text) { sim::Scenario::fromJson(text); }},
        {"modem", [](std::string_view text) { sim::modem::modemConfigFromJson(text); }},
        {"older board", [](std::string_view text) { sim::net::olderBoardConfigFromJson(text); }},
    };
    for (const auto& reader : readers) {
        try {
            // The exponent is far beyond what a double can hold. The key does not matter, because
            // the text fails while it is being parsed, before the keys are looked at.
            reader.read(R"({"baud": 555e555})");
            ADD_FAILURE() << reader.file << ": accepted";
        } catch (const sim::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << reader.file;
        }
    }
}

TEST(SimScenario, AcceptsTheShortFormsOfModelBrandAndBytes) {
    // One file with the looser spellings together: the model as a number, the brand by name, a
    // bank as a hexadecimal string and an address as a decimal one.
    const sim::Scenario s = sim::Scenario::fromJson(R"({
        // comments are allowed
        "model": 702, "brand": "Kelda", "release": "3.0", "statusWord": "08 c8",
        "memory": {"254": {"4325360": {"ascii": "5.0"}}},
        "devices": [{"bank": "0x46", "page": 3}],
        "faults": [{"frame": 4, "kind": "shortReply", "count": 2, "bytes": 1}]})");
    // The number 702 is filled up with zeros to the five digits that the panel reports.
    EXPECT_EQ(s.modelCode, "00702");
    EXPECT_EQ(s.brand, 2);
    // The key is not in the file; it follows from the brand.
    EXPECT_EQ(s.linkKey(), 0x96);
    // A status word given as bytes is used as it stands, without being put together from status
    // flags.
    EXPECT_EQ(s.effectiveStatusWord(), (std::array<std::uint8_t, 2>{0x08, 0xC8}));
    // The sizes are asserted before each list is indexed.
    ASSERT_EQ(s.memory.size(), 1u);
    // The key "4325360" is decimal and equals 0x41FFF0, so an address without the 0x prefix must
    // not be read as hexadecimal.
    EXPECT_EQ(s.memory[0].address, 0x41FFF0u);
    EXPECT_EQ(s.memory[0].bytes, (sim::Bytes{'5', '.', '0'}));
    ASSERT_EQ(s.devices.size(), 1u);
    // The bank was written as a string with a 0x prefix; DeviceBanksAnswerOnlyForDevicesOnTheBus
    // gives it as a plain number.
    EXPECT_EQ(s.devices[0].bank, 0x46);
    ASSERT_EQ(s.faults.size(), 1u);
    EXPECT_EQ(s.faults[0].count, 2);
    EXPECT_EQ(s.faults[0].bytes, 1);
}

TEST(SimScenario, DemoScenarioLoads) {
    // Found through the source tree, so the result does not depend on the directory the test runs
    // in. The expectations below are tied to that file, and a change to its model, release or
    // brand must be made here too.
    const auto demo = sourceTreeFile("sim/scenarios/demo.json");
    const sim::Scenario s = sim::Scenario::fromFile(demo);
    EXPECT_EQ(s.modelCode, "00702");
    EXPECT_EQ(s.release, "4.0");
    EXPECT_EQ(s.brand, 1);
    EXPECT_FALSE(s.busDevices.empty());
    // A delay of zero would still load, so the demo's own value is checked.
    EXPECT_GT(s.bootLoader.resetDelayMs, 0);
}

TEST(SimScenario, MissingFileIsNamed) {
    // Two things are checked in one go: the inner handler looks at the text, and EXPECT_THROW
    // around it looks at the type.
    EXPECT_THROW(
        {
            try {
                sim::Scenario::fromFile("/nonexistent/scenario.json");
            } catch (const sim::ScenarioError& e) {
                EXPECT_NE(std::string(e.what()).find("/nonexistent/scenario.json: cannot be read"),
                          std::string::npos);
                // Passes the exception on. Without this, EXPECT_THROW would see a statement that
                // ended normally and report a failure.
                throw;
            }
        },
        sim::ScenarioError);
}

} // namespace
