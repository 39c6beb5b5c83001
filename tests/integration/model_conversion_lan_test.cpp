// The model conversion through a newer network board: the board is unlocked
// for one panel only, so the link is closed while the panels are swapped and
// opened again, with a login, after 30 s.
#include "lan_fixture.h"

#include "panel/panel_model_conversion.h"
#include "sim/programming_data.h"
#include "text/message_catalogue.h"

namespace {

std::string message(int n) {
    return MessageCatalogue::text(MessageCatalogue::English, n);
}

sim::Scenario seeded(const std::string& model, int seed) {
    return sim::Scenario::fromJson(R"({"model": ")" + model +
                                   R"(", "release": "5.1", "programming": {"pattern": )" +
                                   std::to_string(seed) + "}}");
}

class SwapOnConnectNewPanel : public ScriptedSink {
  public:
    std::function<void()> swap;
    Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) override {
        if (text == message(204) && swap)
            swap();
        return ScriptedSink::ask(text, caption, buttons);
    }
};

// The conversion uses the program's own LAN link, as the window does.
class ModelConversionOverLan : public LanTest {
  protected:
    void SetUp() override {
        LanTest::SetUp();
        MessageCatalogue::select(MessageCatalogue::English);
        link.setLanTransport(&lanLink());
        link.setProgressSink(&swapping);
    }
    void TearDown() override {
        link.close();
        lanLink().forgetUnlock();
        lanLink().setLoginNeeded(false);
        lanLink().setBoard("", 0, "");
        lanLink().setUserName("");
        lanLink().setPassword("");
        LanTest::TearDown();
    }

    SwapOnConnectNewPanel swapping;
};

TEST_F(ModelConversionOverLan, BoardLoggedIntoAgainAfterTheSwap) {
    panel = sim::Panel(seeded("702", 1));
    sim::net::BoardConfig config;
    config.kind = sim::net::BoardKind::Newer;
    config.userName = userName;
    config.password = password;
    startBoard(config);
    LanLink& lan = lanLink();
    lan.setLoginNeeded(true);
    lan.setBoard(host, board->port(), password);
    lan.setUserName(userName);
    lan.setPassword(password);

    swapping.answer(Answer::Ok);
    swapping.swap = [this] {
        EXPECT_FALSE(lanLink().isConnected()) << "closed before the panels are swapped";
        panel = sim::Panel(seeded("703", 2));
    };
    const int loginsBefore = board->counters().loginProbes;
    ProcedureContext context;
    EXPECT_EQ(ConvertPanelModels(swapping, context), 0);

    EXPECT_NE(swapping.logText().find(message(203)), std::string::npos);
    EXPECT_GE(clock.totalSlept(), 30000u);
    EXPECT_GE(board->counters().loginProbes, loginsBefore + 1);
    // The 702's 30 codes at the 703's code table.
    std::vector<std::uint8_t> expected(180);
    for (std::uint32_t k = 0; k < expected.size(); ++k)
        expected[k] = sim::programming::patternByte(0x3058 + k, 1);
    EXPECT_EQ(panel.memory(255, 0, 0x52AA, 180), expected);
    EXPECT_EQ(panel.memory(255, 0, 0x5222, 1), std::vector<std::uint8_t>{0x3C});
}

} // namespace
