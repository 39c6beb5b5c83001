// The older network board's own firmware update (its raw loader protocol on
// a TCP connection) against every fault the board and the connection can
// produce.
#include "app/clock.h"
#include "devices/older_board_update.h"
#include "link/lan_link.h"
#include "matrix_report.h"
#include "net_fault_clock.h"
#include "net_fault_kinds.h"
#include "net_lan_rig.h"
#include "net_leftovers.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "support/scripted_sink.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace net_faults;
using fault_matrix::Moment;
using sim::net::LoaderBlockFault;
using sim::net::OlderLoaderConfig;

constexpr const char* boardPassword = "pw";
const std::string updatingLine = "Updating TOLMLINK-A\n";
const std::string completedLine = "Update completed successfully!\n";
const std::string completedBox = "UPDATE PROCEDURE COMPLETED SUCCESSFULLY";
const std::string kernelBox = "Error writing kernel";
const std::string notUpdatableBox = "Release not updatable\n";
const std::string programmingBox = "ATTENTION: firmware programming error. Device not updated";
const std::string fatalBox = "ATTENTION: fatal error during firmware update!";
// Every answer is awaited for 1 s.
constexpr std::uint64_t answerTimeoutMs = 1000;

// One update of an older board behind the greeting "pw", the program
// greeting it with `greeting`.
struct BoardRun {
    // The whole update runs inside the constructor, so a test only reads results afterwards: the
    // boxes and log in sink, the elapsed time in ms, the board's own record. The board has to
    // exist before setBoard, because its port is asked from it. A greeting other than "pw" makes
    // the board drop the connection.
    explicit BoardRun(const OlderLoaderConfig& loader, const std::string& greeting = boardPassword) {
        sim::net::BoardConfig config;
        config.greeting = boardPassword;
        config.loader = loader;
        board = std::make_unique<sim::net::NetworkBoard>(panel, config);
        installClock(&clock);
        MessageCatalogue::select(MessageCatalogue::English);
        lanLink().setLoginNeeded(false);
        lanLink().setBoard("127.0.0.1", board->port(), greeting);
        // One answer is enough, as each outcome the cells expect is a single box.
        sink.answer(Answer::Ok);
        ProcedureContext context;
        runOlderBoardUpdate(sink, context);
        ms = clock.nowMs();
        // The installed clock is a member of this object, so it is taken out here, before it can
        // be destroyed while still in use.
        installClock(nullptr);
    }
    // The link belongs to the process and outlives this run. The destructor body runs before the
    // members go, so the link is closed while the board still exists.
    ~BoardRun() { lanLink().close(); }

    // The closing command needs no answer: the board takes it a moment after the end.
    bool closedByTheProgram() {
        // Waits in real time, up to 100 times 10 ms, because the board runs apart from the fault
        // clock.
        for (int wait = 0; wait < 100 && !board->loaderRecord().closed; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return board->loaderRecord().closed;
    }

    FaultClock clock;
    ScriptedSink sink;
    // The order of these three matters: the panel is built from the scenario and the board on the
    // panel, and they are destroyed in reverse.
    sim::Scenario scenario;
    sim::Panel panel{scenario};
    std::unique_ptr<sim::net::NetworkBoard> board;
    std::uint64_t ms = 0;
};

// Time of a faultless update, measured once on first use and then shared by all cells as the base
// of their time bound.
std::uint64_t referenceMs() {
    static const std::uint64_t ms = [] {
        BoardRun run({});
        EXPECT_EQ(boxTexts(run.sink), std::vector<std::string>{completedBox});
        return run.ms;
    }();
    return ms;
}

// The transfers: the query (beginning), firmware block 128 of 256 (middle),
// the last firmware block (end). The board refuses at the beginning by
// dropping a connection whose greeting is wrong, and in the middle by
// answering the switch-over with another byte than 0xAA. It cannot refuse
// at the end: the closing command takes no answer, so that cell does not exist.
struct OlderBoardCell {
    NetFault fault;
    Moment moment;
    std::string box;
};

// Only the first four faults arrive here from the cells, since loaderWith deals with a refusal
// before asking. Dropped becomes a closed connection.
LoaderBlockFault::Kind blockKind(NetFault f) {
    switch (f) {
    case NetFault::NoReply:
        return LoaderBlockFault::Kind::Silence;
    case NetFault::WrongSum:
        return LoaderBlockFault::Kind::WrongSum;
    case NetFault::LateReply:
        return LoaderBlockFault::Kind::Late;
    case NetFault::Dropped:
    case NetFault::Refusal:
    case NetFault::ServerGone:
        break;
    }
    return LoaderBlockFault::Kind::Close;
}

OlderLoaderConfig loaderWith(const OlderBoardCell& cell) {
    OlderLoaderConfig loader;
    // A refusal is no block fault. At the beginning the loader stays as it is, because the wrong
    // greeting given by the test does the refusing.
    if (cell.fault == NetFault::Refusal) {
        if (cell.moment == Moment::Middle)
            loader.switchOver = OlderLoaderConfig::SwitchOver::OtherAnswer;
        return loader;
    }
    switch (cell.moment) {
    case Moment::Beginning:
        loader.faults.push_back({LoaderBlockFault::Phase::Query, 0, blockKind(cell.fault)});
        break;
    case Moment::Middle:
        // Blocks count from 0 here, so 127 is block 128 of 256 and 255 below is the last one.
        loader.faults.push_back({LoaderBlockFault::Phase::Firmware, 127, blockKind(cell.fault)});
        break;
    case Moment::End:
        loader.faults.push_back({LoaderBlockFault::Phase::Firmware, 255, blockKind(cell.fault)});
        break;
    }
    return loader;
}

class OlderBoardUpdate : public ::testing::TestWithParam<OlderBoardCell> {};

TEST_P(OlderBoardUpdate, EndsWithItsBoxAndRunsAgain) {
    const OlderBoardCell& cell = GetParam();
    // Measured before the leftovers are counted, so that the reference run, when it happens here,
    // falls outside the before and after comparison.
    const std::uint64_t cleanMs = referenceMs();
    fault_matrix::Cell matrixCell("older board update", faultName(cell.fault), cell.moment);
    const Leftovers before = currentLeftovers();
    {
        const bool wrongGreeting = cell.fault == NetFault::Refusal && cell.moment == Moment::Beginning;
        BoardRun run(loaderWith(cell), wrongGreeting ? "px" : boardPassword);
        matrixCell.setOutcome(lastOutcome(run.sink));
        EXPECT_EQ(boxTexts(run.sink), std::vector<std::string>{cell.box});
        const std::string log = run.sink.logText();
        EXPECT_EQ(log.find(completedLine), std::string::npos) << log;
        // The updating line is expected exactly when the query went through, so it is missing in
        // the beginning cells and present in the middle and end ones.
        EXPECT_EQ(log.find(updatingLine) != std::string::npos, cell.moment != Moment::Beginning) << log;
        if (cell.moment == Moment::Beginning) {
            EXPECT_TRUE(run.board->loaderRecord().loader.empty()) << "nothing is sent after a failed query";
        }
        // The closing command belongs to a completed update, so a failed one must end without it.
        EXPECT_FALSE(run.board->loaderRecord().closed);
        EXPECT_EQ(run.sink.beginCount(), 1);
        EXPECT_EQ(run.sink.endCount(), 1);
        EXPECT_FALSE(run.sink.running()) << "the buttons stay locked";
        EXPECT_FALSE(lanLink().isConnected()) << "the connection stays open";
        // A fault may cost one answer time-out on top of a clean run and no more. With a clean run
        // of 300 ms the bound would be 1300 ms, which leaves no room for a series of full
        // time-outs.
        EXPECT_LE(run.ms, cleanMs + answerTimeoutMs) << "ms on the clock, beyond the procedure's bound";
    }
    {
        // A new board without faults, reached through the same process-wide link, shows that the
        // failed run left nothing behind that blocks the next one.
        BoardRun again({});
        EXPECT_EQ(boxTexts(again.sink), std::vector<std::string>{completedBox}) << "second run";
        EXPECT_EQ(again.sink.logText(), updatingLine + completedLine);
        EXPECT_TRUE(again.closedByTheProgram());
        EXPECT_FALSE(lanLink().isConnected());
    }
    // Both runs are out of scope by now, so their boards and connections are gone before the
    // count.
    expectNothingLeftSince(before);
}

std::vector<OlderBoardCell> olderBoardCells() {
    std::vector<OlderBoardCell> cells;
    for (NetFault f : {NetFault::NoReply, NetFault::WrongSum, NetFault::LateReply, NetFault::Dropped}) {
        // A reply with a wrong sum to the query ends in a box of its own, while silence, a late
        // reply and a dropped connection share the kernel box. From the middle on, all four end in
        // the fatal box.
        cells.push_back({f, Moment::Beginning, f == NetFault::WrongSum ? notUpdatableBox : kernelBox});
        cells.push_back({f, Moment::Middle, fatalBox});
        cells.push_back({f, Moment::End, fatalBox});
    }
    cells.push_back({NetFault::Refusal, Moment::Beginning, kernelBox});
    cells.push_back({NetFault::Refusal, Moment::Middle, programmingBox});
    return cells;
}

// The test name is made from fault and moment, so each pair may appear only once in the list:
// GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(, OlderBoardUpdate, ::testing::ValuesIn(olderBoardCells()),
                         [](const auto& info) { return cellName(info.param.fault, info.param.moment); });

} // namespace
