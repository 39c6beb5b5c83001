/*
 * Builds the simulated panel and network board that the LAN fault tests run against, and checks
 * how each run ended. A rig points the program's clock, panel link and LAN link at its own objects
 * for as long as it lives, so rigs must follow one another and never overlap. A test first lets
 * the program learn the unlock, then plants a fault by frame number, runs the procedure, and
 * compares boxes and elapsed time with what it expects. The unlock lives in the shared LAN link
 * and outlasts a rig, hence the separate call that forgets it.
 */
#include "net_lan_rig.h"

#include "images/brand_table.h"
#include "link/lan_link.h"
#include "sim/bus/modelled_bus.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

namespace net_faults {
namespace {

constexpr const char* host = "127.0.0.1";
// A frame's reply time-out: 5 s and 10 ms per byte (at most 128), the pause before it.
constexpr std::uint64_t longestFrameMs = 3 + 5000 + 10 * 128;
// Between two attempts: the pause after the close, the one before the reopen.
constexpr std::uint64_t reconnectionMs = 500 + 1000;

} // namespace

LanRig::LanRig(bool boardUnlocked, const std::string& scenarioJson)
    : scenario_(scenarioJson.empty() ? sim::Scenario{} : sim::Scenario::fromJson(scenarioJson)),
      panel_(std::make_unique<sim::Panel>(scenario_)) {
    if (!scenario_.busDevices.empty())
        panel_->setDeviceBus(std::make_shared<sim::bus::ModelledBus>(scenario_.busDevices));
    sim::net::BoardConfig config;
    config.kind = sim::net::BoardKind::Newer;
    config.userName = userName;
    config.password = password;
    config.unlocked = boardUnlocked;
    // A secure request's 16 bytes arrive together: the board need not wait long for its second half.
    config.secondHalfMs = 50;
    board_ = std::make_unique<sim::net::NetworkBoard>(*panel_, config);

    installClock(&clock_);
    installPanelLink(&link_);
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);
    LanLink& lan = lanLink();
    lan.setLoginNeeded(true);
    // The port comes from the running board, so the board must exist before the link is told where
    // to connect.
    lan.setBoard(host, board_->port(), password);
    lan.setUserName(userName);
    lan.setPassword(password);
    link_.setLanTransport(&lan);
    link_.setLanMode(true);
    link_.setProgressSink(&sink_);
    context_.lanMode = true;
}

// The shared link closes while its board still exists, and the installed pointers are cleared
// because they refer to members of this rig.
LanRig::~LanRig() {
    lanLink().close();
    installPanelLink(nullptr);
    installClock(nullptr);
    board_.reset();
}

// Opening the link performs the login, and the unlock must survive the close. Call it before
// counting frames, so that the login stays out of the procedure's numbers.
void LanRig::letProgramKnowTheUnlock() {
    ASSERT_EQ(link_.open(1), 0);
    link_.close();
    ASSERT_TRUE(lanLink().unlocked());
}

// Numbers continue from the frames already counted. With 1 counted, 10 in the procedure and
// backFromLast 1, the beginning is 2, the middle 7 and the end 10.
int LanRig::procedureFrameAt(fault_matrix::Moment moment, int procedureFrames, int backFromLast) {
    const int first = frames() + 1;
    switch (moment) {
    case fault_matrix::Moment::Beginning:
        return first;
    case fault_matrix::Moment::Middle:
        return first + procedureFrames / 2;
    case fault_matrix::Moment::End:
        break;
    }
    return first + procedureFrames - 1 - backFromLast;
}

void LanRig::failFrame(NetFault fault, int frame) {
    if (fault == NetFault::Refusal) {
        sim::net::BoardFaults faults;
        faults.relockAtFrame = frame;
        board_->setBoardFaults(faults);
    } else {
        // The fault covers every attempt at the block, otherwise a retry would get through.
        board_->addFault({simFaultKind(fault), frame, *lanTransportRules.blockFrameAttempts});
    }
}

void forgetProgramUnlock() {
    LanLink& lan = lanLink();
    lan.close();
    lan.forgetUnlock();
    lan.setLoginNeeded(false);
    lan.setBoard("", 0, "");
}

sim::FaultKind simFaultKind(NetFault fault) {
    switch (fault) {
    case NetFault::NoReply:
        return sim::FaultKind::NoReply;
    case NetFault::WrongSum:
        return sim::FaultKind::BadChecksum;
    case NetFault::LateReply:
        return sim::FaultKind::LateReply;
    case NetFault::Dropped:
    case NetFault::Refusal:
    case NetFault::ServerGone:
        break;
    }
    return sim::FaultKind::HangUp;
}

void expectEndedWithin(LanRig& rig, std::uint64_t ms, std::uint64_t boundMs) {
    EXPECT_FALSE(rig.sink().running()) << "the buttons stay locked";
    EXPECT_EQ(rig.sink().beginCount(), rig.sink().endCount());
    EXPECT_FALSE(lanLink().isConnected()) << "the connection stays open";
    EXPECT_EQ(rig.sink().unansweredCount(), 0u) << "boxes the run did not show";
    EXPECT_LE(ms, boundMs) << "ms on the clock, beyond the procedure's bound";
}

std::vector<std::string> boxTexts(const ScriptedSink& sink) {
    std::vector<std::string> texts;
    for (const auto& q : sink.questions())
        texts.push_back(q.text);
    return texts;
}

// Only the beginnings are compared, since some texts end in an address that varies.
void expectBoxesBeginWith(const ScriptedSink& sink, const std::vector<std::string>& texts) {
    const std::vector<std::string> shown = boxTexts(sink);
    ASSERT_EQ(shown.size(), texts.size()) << ::testing::PrintToString(shown);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(shown[i].rfind(texts[i], 0), 0u) << shown[i];
}

// A log "a\nb\n" with a last box "C" gives "b / box: C".
std::string lastOutcome(const ScriptedSink& sink) {
    std::string log = sink.logText();
    while (!log.empty() && log.back() == '\n')
        log.pop_back();
    const std::size_t lineStart = log.rfind('\n');
    std::string last = lineStart == std::string::npos ? log : log.substr(lineStart + 1);
    if (!sink.questions().empty())
        last += (last.empty() ? "" : " / box: ") + sink.questions().back().text;
    return last;
}

// Three attempts give 3 * 6283 + 2 * 1500 = 21849 ms. Attempts must be at least 1, because the
// subtraction is unsigned.
std::uint64_t failedLanBlockMs(unsigned attempts) {
    return attempts * longestFrameMs + (attempts - 1) * reconnectionMs;
}

} // namespace net_faults
