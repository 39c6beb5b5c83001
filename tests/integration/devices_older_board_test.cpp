// The older network board's own firmware update against the simulated board
// on a real loopback TCP connection.
#include "app/clock.h"
#include "devices/older_board_update.h"
#include "images/catalogue.h"
#include "link/lan_link.h"
#include "sim/net/network_board.h"
#include "sim/net/older_board_scenario.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "support/scripted_sink.h"
#include "support/source_tree.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::net::LoaderBlockFault;
using sim::net::OlderLoaderConfig;

std::string text(int n) {
    return MessageCatalogue::text(MessageCatalogue::English, n);
}

// One update of a fresh older board behind the greeting "pw".
class BoardRun {
  public:
    // Delegates to the constructor below with the greeting filled in, so a plain BoardRun gets
    // default loader settings and still has to get past the greeting "pw".
    explicit BoardRun(OlderLoaderConfig loader = {}) : BoardRun(behindGreeting(std::move(loader))) {}
    // The whole update runs inside this constructor. A test builds a run and afterwards just reads
    // what the sink and the board have recorded.
    explicit BoardRun(sim::net::BoardConfig config) {
        board_ = std::make_unique<sim::net::NetworkBoard>(panel_, config);
        installClock(&clock_);
        MessageCatalogue::select(MessageCatalogue::English);
        // The board must exist before this call, because the port is asked from the board itself;
        // a configured port of 0 does not tell which one it got.
        lanLink().setBoard("127.0.0.1", board_->port(), config.greeting);
        // The tests here expect a single box. The further answers are at hand should the update
        // ask more, and boxes() would then list the extra texts.
        for (int spare = 0; spare < 3; ++spare)
            sink_.answer(Answer::Ok);
        ProcedureContext context;
        runOlderBoardUpdate(sink_, context);
        // lanLink() is shared by the tests of this program, so the connection is closed here
        // instead of being left to the next run.
        lanLink().close();
        // The installed pointer refers to a member of this object and must be withdrawn before the
        // object goes away.
        installClock(nullptr);
        // The closing command needs no answer: give the board its moment to take it.
        if (sink_.logText().find(text(24)) != std::string::npos)
            for (int wait = 0; wait < 100 && !board_->loaderRecord().closed; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& q : sink_.questions())
            texts.push_back(q.text);
        return texts;
    }
    const ScriptedSink& sink() const { return sink_; }
    sim::net::OlderLoaderRecord record() const { return board_->loaderRecord(); }
    sim::net::BoardCounters counters() const { return board_->counters(); }

  private:
    // Static because the delegating constructor calls it before any member of the object has been
    // constructed.
    static sim::net::BoardConfig behindGreeting(OlderLoaderConfig loader) {
        sim::net::BoardConfig config;
        config.greeting = "pw";
        config.loader = std::move(loader);
        return config;
    }

    ManualClock clock_;
    ScriptedSink sink_;
    // The order of these members matters: panel_ is built from scenario_, and board_ is built on
    // panel_. Destruction runs in reverse, so the board goes first, while the panel it was given
    // still exists.
    sim::Scenario scenario_;
    sim::Panel panel_{scenario_};
    std::unique_ptr<sim::net::NetworkBoard> board_;
};

Bytes expectedFirmware(const Bytes& identity) {
    // The end offset is exclusive, so the slice holds 0x13FFF - 0x4000 = 0xFFFF = 65535 bytes, one
    // short of 64 KiB.
    Bytes firmware(NetvoraKFirmware.begin() + 0x4000, NetvoraKFirmware.begin() + 0x13FFF);
    // Image offset 0xFED4 becomes index 0xBED4 once the first 0x4000 bytes are cut off. The copy
    // overwrites in place and checks no bounds, so the identity has to fit before the end of the
    // slice.
    std::copy(identity.begin(), identity.end(), firmware.begin() + (0xFED4 - 0x4000));
    return firmware;
}

TEST(OlderBoardUpdate, LoaderAndFirmwareWithTheBoardsIdentityBytes) {
    OlderLoaderConfig loader;
    // Six distinct bytes, so that a shifted or swapped copy in the received firmware would show
    // up.
    loader.identity = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
    const BoardRun run(loader);
    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(90)});
    EXPECT_EQ(run.sink().logText(), text(185) + text(24));
    EXPECT_FALSE(run.sink().running());

    const sim::net::OlderLoaderRecord record = run.record();
    EXPECT_EQ(record.commands, Bytes({0x01, 0x02, 0x03, 0xFF}));
    EXPECT_EQ(record.firmwareFollowsParameters, Bytes{0x40});
    EXPECT_EQ(record.loader, Bytes(NetvoraKLoader.begin(), NetvoraKLoader.end()));
    // An assertion, because the iterators below reach index 0xBEDA and would run past the end of a
    // shorter record.
    ASSERT_EQ(record.firmware.size(), 65535u);
    // 65535 bytes make 255 blocks of 256 and a last one of 255.
    EXPECT_EQ(record.firmwareBlocks, 256);
    EXPECT_EQ(Bytes(record.firmware.begin() + (0xFED4 - 0x4000), record.firmware.begin() + (0xFEDA - 0x4000)),
              loader.identity);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two vectors of 65535 bytes.
    EXPECT_TRUE(record.firmware == expectedFirmware(loader.identity));
    EXPECT_TRUE(record.closed);
    EXPECT_EQ(run.counters().connections, 1);
}

TEST(OlderBoardUpdate, GaugesOfBothPhases) {
    const BoardRun run;
    std::vector<int> expected;
    // The loader phase reports ten times the byte offset of its 128-byte blocks: 0, 1280, and so
    // on up to 16640, which is 14 values. The 17920 that follows is ten times the full loader
    // length of 1792.
    for (int o = 0; o <= 1664; o += 128)
        expected.push_back(10 * o);
    expected.push_back(17920);
    // The firmware phase starts again at 0 and reports 255 values, 0 to 254, for its 256 blocks.
    // Its last value equals the range checked below.
    for (int j = 0; j < 255; ++j)
        expected.push_back(j);
    EXPECT_EQ(run.sink().gaugeValues(), expected);
    EXPECT_EQ(run.sink().gaugeRange(), 254);
}

TEST(OlderBoardUpdate, ABoardThatClosesAtTheSwitchOverGetsTheFirmwareOnANewConnection) {
    OlderLoaderConfig loader;
    loader.switchOver = OlderLoaderConfig::SwitchOver::Close;
    const BoardRun run(loader);
    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(90)});
    EXPECT_EQ(run.record().firmware.size(), 65535u);
    EXPECT_TRUE(run.record().closed);
    EXPECT_EQ(run.counters().connections, 2);
    // The greeting has to be given again on the second connection; a count of 0 shows that the
    // board accepted it both times.
    EXPECT_EQ(run.counters().greetingsRefused, 0);
}

TEST(OlderBoardUpdate, TheScenarioFilesBoardIsUpdatedOverTwoConnections) {
    sim::net::BoardConfig config =
        sim::net::olderBoardConfigFromFile(sourceTreeFile("sim/scenarios/older_board.json").string());
    // Overrides the port from the scenario file: binding to port 0 takes any free port, so the
    // test does not depend on a particular one being available.
    config.port = 0;
    const BoardRun run(config);
    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(90)});
    EXPECT_EQ(run.counters().connections, 2);
    const sim::net::OlderLoaderRecord record = run.record();
    ASSERT_EQ(record.firmware.size(), 65535u);
    EXPECT_EQ(Bytes(record.firmware.begin() + (0xFED4 - 0x4000), record.firmware.begin() + (0xFEDA - 0x4000)),
              Bytes({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

// One row of the fault table: the box expected, and how many loader and firmware bytes the board
// has recorded by the time the update ends. The name becomes part of the test's name, so it must
// consist of letters, digits and underscores.
struct BoardFault {
    const char* name;
    OlderLoaderConfig loader;
    int box;
    std::size_t loaderBytes;
    std::size_t firmwareBytes;
};

OlderLoaderConfig withFault(LoaderBlockFault::Phase phase, int block, LoaderBlockFault::Kind kind) {
    OlderLoaderConfig config;
    // Blocks are counted from 0 within their phase, as the byte counts in the table below show.
    config.faults.push_back({phase, block, kind});
    return config;
}

OlderLoaderConfig queryWithBadSum() {
    OlderLoaderConfig config;
    config.queryBadSum = true;
    return config;
}

OlderLoaderConfig switchOverAnswering(OlderLoaderConfig::SwitchOver how) {
    OlderLoaderConfig config;
    config.switchOver = how;
    return config;
}

class OlderBoardFaults : public ::testing::TestWithParam<BoardFault> {};

TEST_P(OlderBoardFaults, EndWithTheirBoxAndCloseTheConnection) {
    const BoardFault& f = GetParam();
    const BoardRun run(f.loader);
    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(f.box)});
    EXPECT_EQ(run.record().loader.size(), f.loaderBytes);
    EXPECT_EQ(run.record().firmware.size(), f.firmwareBytes);
    // The update ended before its closing command, so the board has not recorded one.
    EXPECT_FALSE(run.record().closed);
    EXPECT_FALSE(run.sink().running());
    EXPECT_FALSE(lanLink().isConnected());
}

using Phase = LoaderBlockFault::Phase;
using Kind = LoaderBlockFault::Kind;

// The byte counts include the block at fault, since the board records it before misbehaving. A
// wrong sum at loader block 3 leaves 4 * 128 = 512 bytes, and a close at firmware block 100 leaves
// 101 * 256. Any fault after the loader phase shows the full 14 * 128 = 1792 loader bytes.
INSTANTIATE_TEST_SUITE_P(
    , OlderBoardFaults,
    ::testing::Values(
        BoardFault{"QueryChecksum", queryWithBadSum(), 186, 0, 0},
        BoardFault{"LoaderSumAtBlock3", withFault(Phase::Loader, 3, Kind::WrongSum), 85, 512, 0},
        BoardFault{"LoaderSilence", withFault(Phase::Loader, 0, Kind::Silence), 85, 128, 0},
        BoardFault{"FirmwareSumAtFirstBlock", withFault(Phase::Firmware, 0, Kind::WrongSum), 87, 1792, 256},
        BoardFault{"FirmwareSumAtLastBlock", withFault(Phase::Firmware, 255, Kind::WrongSum), 87, 1792,
                   65535},
        BoardFault{"FirmwareClose", withFault(Phase::Firmware, 100, Kind::Close), 87, 1792, 101 * 256},
        BoardFault{"SwitchOverOtherAnswer", switchOverAnswering(OlderLoaderConfig::SwitchOver::OtherAnswer),
                   96, 1792, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OlderBoardUpdate, ConnectionRefusedShowsTheBoardsTextAndLogsTheReason) {
    // A port nobody listens on: bind one, then let it go.
    int port = 0;
    {
        // The board lives just for this inner scope. Its destruction at the closing brace frees
        // the port, so the later connection attempt is refused at once.
        sim::Scenario scenario;
        sim::Panel panel{scenario};
        sim::net::NetworkBoard board(panel, {});
        port = board.port();
    }
    ManualClock clock;
    installClock(&clock);
    MessageCatalogue::select(MessageCatalogue::English);
    lanLink().setBoard("127.0.0.1", port, "");
    ScriptedSink sink;
    sink.answer(Answer::Ok);
    ProcedureContext context;
    runOlderBoardUpdate(sink, context);
    installClock(nullptr);
    ASSERT_EQ(sink.questions().size(), 1u);
    // This box text is Italian although English is selected, so it is compared as a literal and
    // not through text().
    EXPECT_EQ(sink.questions()[0].text, "Errore apertura connessione");
    EXPECT_EQ(sink.logText(), "127.0.0.1:" + std::to_string(port) + ": the board refused the connection\n");
    // The refusal ends the procedure before it calls the sink's begin.
    EXPECT_EQ(sink.beginCount(), 0);
}

} // namespace
