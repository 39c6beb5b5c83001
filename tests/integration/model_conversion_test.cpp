// Carrying the programming data of one panel into a larger one: the refusals
// before anything is written and the chain from a 701 to a 704.
#include "programming_fixture.h"

#include "panel/panel_model_conversion.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the boxes in order; at "Connect new panel" the installer swaps the panels.
class SwappingSink : public ScriptedSink {
  public:
    std::function<void()> swap;
    Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) override {
        if (text == MessageCatalogue::text(MessageCatalogue::English, 204) && swap)
            swap();
        return ScriptedSink::ask(text, caption, buttons);
    }
};

} // namespace

class ModelConversion : public ProgrammingAgainstSimulator {
  protected:
    // Runs the conversion from `first` to `second`, answering every box with Ok.
    int convert(const sim::Scenario& first, const sim::Scenario& second, int boxes) {
        panel_ = &startPanel(first);
        const sim::Scenario replacement = second;
        swapping.swap = [this, replacement] { panel_->replacePanel(replacement); };
        for (int box = 0; box < boxes; ++box)
            swapping.answer(Answer::Ok);
        link.setProgressSink(&swapping);
        return ConvertPanelModels(swapping, context);
    }

    std::vector<std::pair<std::string, std::string>> boxes() const {
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& q : swapping.questions())
            shown.emplace_back(q.text, q.caption);
        return shown;
    }

    std::size_t panelMemoryWrites() const {
        std::size_t count = 0;
        for (const sim::MemoryWrite& w : panel_->writes())
            count += w.bank == 255 ? 1 : 0;
        return count;
    }

    SwappingSink swapping;
    sim::Installation* panel_ = nullptr;
};

TEST_F(ModelConversion, RefusedBeforeAnythingIsWritten) {
    struct Row {
        const char* firstModel;
        const char* secondModel;
        const char* secondRelease;
        std::vector<std::pair<int, int>> boxes; // message, caption
    };
    const Row rows[] = {
        {"704", "704", "5.1", {{193, 126}}},
        {"702", "701", "5.1", {{204, 126}, {192, 126}}},
        {"702", "702", "5.1", {{204, 126}, {192, 126}}},
        {"703", "702", "5.1", {{204, 126}, {192, 126}}},
        {"702", "703", "5.0", {{204, 126}, {194, 71}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.firstModel << " then " << row.secondModel << " at " << row.secondRelease);
        swapping = SwappingSink();
        const int result =
            convert(seededPanel(row.firstModel, "5.1", 1), seededPanel(row.secondModel, row.secondRelease, 2),
                    static_cast<int>(row.boxes.size()));
        EXPECT_EQ(result, 1);
        std::vector<std::pair<std::string, std::string>> expected;
        for (const auto& [text, caption] : row.boxes)
            expected.emplace_back(message(text), message(caption));
        EXPECT_EQ(boxes(), expected);
        EXPECT_EQ(panelMemoryWrites(), 0u);
        EXPECT_TRUE(panel_->writes().empty());
        EXPECT_FALSE(link.isOpen());
    }
}

// The status test cannot identify an unknown model; it is told as such, not as a lost connection.
TEST_F(ModelConversion, AnUnknownSecondPanelGetsTheFixedText) {
    const int result = convert(seededPanel("701", "5.1", 1),
                               sim::Scenario::fromJson(R"({"model": "00799", "release": "5.1"})"), 2);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].first, "Impossibile trasferire dati su questo tipo di centrale");
    EXPECT_EQ(boxes()[1].second, message(126));
    EXPECT_TRUE(panel_->writes().empty());

    swapping = SwappingSink();
    EXPECT_EQ(convert(sim::Scenario::fromJson(R"({"model": "00799", "release": "5.1"})"),
                      seededPanel("704", "5.1", 2), 1),
              1);
    EXPECT_EQ(boxes(), (std::vector<std::pair<std::string, std::string>>{{message(193), message(126)}}));
}

// A 701's data through the 702 and the 703 into a 704: what the 704 holds afterwards.
TEST_F(ModelConversion, From701To704) {
    const std::string codes701 =
        R"(, "memory": {"255": {"0x29DB": "01 02 03 04 05 06", "0x3643": "aa bb cc"}})";
    const int result =
        convert(seededPanel("701", "5.1", 1, 10, codes701), seededPanel("704", "5.1", 2, 400), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes(), (std::vector<std::pair<std::string, std::string>>{{message(204), message(126)}}));
    EXPECT_EQ(swapping.logText().find(message(0)), 0u);
    EXPECT_EQ(swapping.logText().substr(swapping.logText().size() - message(24).size()), message(24));

    // The 701's 30 codes at the 704's address; the 704's codes 31..100 as they were.
    EXPECT_EQ(panel_->memory(255, 0, 0x8BC4, 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(panel_->memory(255, 0, 0x8BC4 + 6, 174), pattern(0x29DB + 6, 174, 1));
    EXPECT_EQ(panel_->memory(255, 0, 0x8BC4 + 180, 420), pattern(0x8BC4 + 180, 420, 2));
    // The 70-byte field of 5.1 moves with the model.
    EXPECT_EQ(panel_->memory(255, 0, 0xB626, 3), (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(panel_->memory(255, 0, 0x8ACB, 1), Bytes{0x3C});
    EXPECT_EQ(counterAt(*panel_, 0, 0x0D36), 450u);
    EXPECT_EQ(counterAt(*panel_, 255, 0xDDEA), 450u);
    EXPECT_EQ(panel_->writes().back().address, 0x4005u);
    EXPECT_FALSE(link.isOpen());
}

// Every pair up the chain: the source's first code lands at the new model's
// code table; the new panel's own codes beyond the source's count stay.
TEST_F(ModelConversion, EveryPairUpTheChain) {
    struct Row {
        const char* from;
        std::uint32_t fromCodes; // code table at 5.1
        std::uint32_t codeCount;
        const char* to;
        std::uint32_t toCodes;
    };
    const Row rows[] = {
        {"701", 0x29DB, 30, "702", 0x3058}, {"701", 0x29DB, 30, "703", 0x52AA},
        {"702", 0x3058, 30, "703", 0x52AA}, {"702", 0x3058, 30, "704", 0x8BC4},
        {"703", 0x52AA, 50, "704", 0x8BC4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " to " << row.to);
        swapping = SwappingSink();
        ASSERT_EQ(convert(seededPanel(row.from, "5.1", 1), seededPanel(row.to, "5.1", 2), 1), 0);
        const std::uint32_t length = row.codeCount * 6;
        EXPECT_EQ(panel_->memory(255, 0, row.toCodes, length), pattern(row.fromCodes, length, 1));
        EXPECT_EQ(panel_->memory(255, 0, row.toCodes + length, 6), pattern(row.toCodes + length, 6, 2));
    }
}
