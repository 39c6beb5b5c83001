// The panel firmware update over the LAN behind the newer network board, and
// the board's login that opens it, against every fault the board and the
// connection can produce.
#include "link/lan_link.h"
#include "matrix_report.h"
#include "net_fault_kinds.h"
#include "net_lan_rig.h"
#include "net_leftovers.h"
#include "panel/panel_firmware_update.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace {

using namespace net_faults;
using fault_matrix::Moment;
using sim::net::BoardFaults;

const std::string completedLine = "Update completed successfully!\n";
const std::string completedBox = "UPDATE PROCEDURE COMPLETED SUCCESSFULLY";
const std::string openFailedBox = "Unable to open communication port";
const std::string disconnectedBox = "Device disconnected";
const std::string iconsFailedBox = "Communication error during icon programming";
const std::string retryQuestion =
    "Firmware programming error Retry?\n\nIf you answer Yes please be sure that "
    "Arvelo is not connected\nto the panel and that the connection cable is "
    "connected\n\nIf you answer No the device could be damaged";

// Raw packets of the boot loader: 40 kernel packets and the kernel start,
// then 1024 flash packets. The middle of the transfers is flash packet 512
// (offset 511 * 128).
constexpr int kernelPackets = 41;
constexpr int middleFlashPacket = kernelPackets + 512;
constexpr std::uint32_t middleFlashAddress = 0x4000 + 511 * 128;
constexpr unsigned flashAttempts = 10;
// One failed flash attempt: the reply time-out, the pause, the reconnection.
constexpr std::uint64_t failedFlashAttemptMs = 2000 + 6000 + 500;
// The restart after a Yes: pauses, four restart packets, the wait for the panel.
constexpr std::uint64_t flashRestartMs = 8000 + 1000 + 3000 + 4 * (100 + 2000) + 10000 + 500;
// One secure exchange that gets no answer: three waits of m x 10 ms + 4 s.
constexpr std::uint64_t failedSecureExchangeMs = 3 * (32 * 10 + 4000);

struct Run {
    int result = -1;
    std::uint64_t ms = 0;
};

Run runUpdate(LanRig& rig) {
    const std::uint64_t start = rig.clock().nowMs();
    const int result = PanelFirmwareUpdate(rig.sink(), rig.context());
    return {result, rig.clock().nowMs() - start};
}

// A clean update behind an unlocked board that the program knows unlocked:
// how many plain frames it takes and how long it lasts.
struct Reference {
    int frames = 0;
    std::uint64_t ms = 0;
    std::uint64_t loginMs = 0; // the same with the board's login before
};

const Reference& reference() {
    static const Reference measured = [] {
        Reference r;
        {
            forgetProgramUnlock();
            LanRig rig(true);
            rig.letProgramKnowTheUnlock();
            const int before = rig.frames();
            rig.sink().answer(Answer::Ok);
            r.ms = runUpdate(rig).ms;
            r.frames = rig.frames() - before;
            EXPECT_NE(rig.sink().logText().find(completedLine), std::string::npos) << rig.sink().logText();
        }
        forgetProgramUnlock();
        LanRig rig(false);
        rig.sink().answer(Answer::Ok);
        r.loginMs = runUpdate(rig).ms;
        EXPECT_NE(rig.sink().logText().find(completedLine), std::string::npos) << rig.sink().logText();
        forgetProgramUnlock();
        return r;
    }();
    return measured;
}

// The update runs again on a fault-free board (and panel) once the fault has gone.
void expectSecondRunSucceeds(bool boardUnlocked) {
    LanRig rig(boardUnlocked);
    rig.sink().answer(Answer::Ok);
    const Run run = runUpdate(rig);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(boxTexts(rig.sink()), std::vector<std::string>{completedBox}) << "second run";
    EXPECT_NE(rig.sink().logText().find(completedLine), std::string::npos) << "second run";
    EXPECT_FALSE(lanLink().isConnected());
    EXPECT_FALSE(rig.sink().running());
}

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", address);
    return text;
}

// --- the update over the LAN ---------------------------------------------------
//
// Beginning: the first frame (the panel's model code) fails on all three
// attempts. Middle: flash packet 512 fails on all ten attempts; the user
// answers Yes and the flash starts over (No after a refusal, which does not
// go away). End: the last icon header write, the last transfer before the
// final command (whose failure the update ignores), fails on all attempts.

struct UpdateCell {
    NetFault fault;
    Moment moment;
};

void planFault(LanRig& rig, const UpdateCell& cell) {
    const int frame = rig.procedureFrameAt(cell.moment, reference().frames, 1);
    BoardFaults board;
    if (cell.moment == Moment::Middle) {
        if (cell.fault == NetFault::Refusal)
            board.relockAtLoaderPacket = middleFlashPacket;
        else
            board.loaderPackets.add({simFaultKind(cell.fault), middleFlashPacket, flashAttempts});
    } else if (cell.fault == NetFault::Refusal) {
        board.relockAtFrame = frame;
    } else {
        rig.board().addFault({simFaultKind(cell.fault), frame, *lanTransportRules.blockFrameAttempts});
    }
    rig.board().setBoardFaults(board);
}

void runUpdateCell(const UpdateCell& cell) {
    const Reference& ref = reference();
    fault_matrix::Cell matrixCell("panel firmware over LAN", faultName(cell.fault), cell.moment);
    const Leftovers before = currentLeftovers();
    forgetProgramUnlock();
    {
        LanRig rig(true);
        rig.letProgramKnowTheUnlock();
        planFault(rig, cell);

        std::vector<std::string> boxes;
        std::uint64_t bound = ref.ms;
        if (cell.moment == Moment::Beginning) {
            rig.sink().answer(Answer::Ok);
            boxes = {disconnectedBox};
            bound += failedLanBlockMs();
        } else if (cell.moment == Moment::End) {
            rig.sink().answer(Answer::Ok);
            boxes = {iconsFailedBox};
            bound += failedLanBlockMs();
        } else if (cell.fault == NetFault::Refusal) {
            rig.sink().answer(Answer::No).answer(Answer::Ok);
            boxes = {retryQuestion, "ATTENTION: fatal error during firmware update at address " +
                                        hexAddress(middleFlashAddress)};
            bound += flashAttempts * failedFlashAttemptMs;
        } else {
            rig.sink().answer(Answer::Yes).answer(Answer::Ok);
            boxes = {retryQuestion, completedBox};
            bound += flashAttempts * failedFlashAttemptMs + flashRestartMs + ref.ms;
        }
        const Run run = runUpdate(rig);
        matrixCell.setOutcome(lastOutcome(rig.sink()));
        expectBoxesBeginWith(rig.sink(), boxes);
        if (cell.moment == Moment::Middle) {
            ASSERT_EQ(rig.sink().questions().size(), 2u);
            EXPECT_EQ(rig.sink().questions()[0].caption, "Confirm");
            EXPECT_EQ(rig.sink().questions()[1].caption,
                      cell.fault == NetFault::Refusal ? "Error" : "Message");
        }
        const bool completes = boxes.back() == completedBox;
        EXPECT_EQ(rig.sink().logText().find(completedLine) != std::string::npos, completes)
            << rig.sink().logText();
        if (cell.moment == Moment::Middle) {
            for (unsigned k = 1; k <= flashAttempts; ++k) {
                const std::string attempt = "Reconnection attempt: " + std::to_string(k) + " of 10\n";
                EXPECT_NE(rig.sink().logText().find(attempt), std::string::npos) << attempt;
            }
        }
        expectEndedWithin(rig, run.ms, bound);
    }
    expectSecondRunSucceeds(true);
    forgetProgramUnlock();
    expectNothingLeftSince(before);
}

class PanelUpdateOverLan : public ::testing::TestWithParam<UpdateCell> {};

TEST_P(PanelUpdateOverLan, EndsAsSpecifiedAndRunsAgain) {
    runUpdateCell(GetParam());
}

std::vector<UpdateCell> updateCells() {
    std::vector<UpdateCell> cells;
    for (NetFault f :
         {NetFault::NoReply, NetFault::WrongSum, NetFault::LateReply, NetFault::Dropped, NetFault::Refusal})
        for (Moment m : {Moment::Beginning, Moment::Middle, Moment::End})
            cells.push_back({f, m});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(, PanelUpdateOverLan, ::testing::ValuesIn(updateCells()),
                         [](const auto& info) { return cellName(info.param.fault, info.param.moment); });

// --- the newer board's login -----------------------------------------------------
//
// The secure channel carries two exchanges: the login probe (beginning) and
// the unlock (end); there is no middle. A login or unlock that fails leaves
// the link unopened; a board that takes the unlock but stays locked refuses
// the update's first frame. A refused login is the probe answered with
// another value than the board's own.

struct LoginCell {
    NetFault fault;
    Moment moment;
};

BoardFaults loginFault(const LoginCell& cell) {
    const auto exchange = cell.moment == Moment::Beginning ? BoardFaults::SecureExchange::Probe
                                                           : BoardFaults::SecureExchange::Unlock;
    BoardFaults board;
    if (cell.fault != NetFault::Refusal)
        board.secure.push_back({exchange, simFaultKind(cell.fault)});
    else if (cell.moment == Moment::Beginning)
        board.refuseLogin = true;
    else
        board.ignoreUnlock = true;
    return board;
}

void runLoginCell(const LoginCell& cell) {
    const Reference& ref = reference();
    fault_matrix::Cell matrixCell("LAN login", faultName(cell.fault), cell.moment);
    const Leftovers before = currentLeftovers();
    forgetProgramUnlock();
    {
        LanRig rig(false);
        rig.board().setBoardFaults(loginFault(cell));
        rig.sink().answer(Answer::Ok);
        const Run run = runUpdate(rig);
        matrixCell.setOutcome(lastOutcome(rig.sink()));

        const bool unlockIgnored = cell.fault == NetFault::Refusal && cell.moment == Moment::End;
        ASSERT_EQ(rig.sink().questions().size(), 1u) << rig.sink().logText();
        const std::string box = rig.sink().questions()[0].text;
        EXPECT_EQ(box.rfind(unlockIgnored ? disconnectedBox : openFailedBox, 0), 0u) << box;
        EXPECT_EQ(rig.sink().beginCount(), unlockIgnored ? 1 : 0)
            << "the buttons lock only once the link is open";
        // A fault of the unlock's answer comes after the board has unlocked itself.
        const bool boardUnlocked = cell.moment == Moment::End && cell.fault != NetFault::Refusal;
        EXPECT_EQ(rig.board().counters().unlocks, boardUnlocked ? 1 : 0);
        EXPECT_EQ(lanLink().unlocked(), unlockIgnored);
        EXPECT_EQ(box.find(LanRig::password), std::string::npos) << "the password shows";
        expectEndedWithin(rig, run.ms, ref.loginMs + failedSecureExchangeMs + failedLanBlockMs());

        // The board that took the unlock and stayed locked keeps the program
        // out until its unlock has run out: then the login works again.
        rig.clock().sleep(static_cast<unsigned>(LanLink::unlockLifetimeMs) + 1000);
        lanLink().expireUnlock();
    }
    expectSecondRunSucceeds(false);
    forgetProgramUnlock();
    expectNothingLeftSince(before);
}

class LanLogin : public ::testing::TestWithParam<LoginCell> {};

TEST_P(LanLogin, FailsAsSpecifiedAndLogsInAgain) {
    runLoginCell(GetParam());
}

std::vector<LoginCell> loginCells() {
    std::vector<LoginCell> cells;
    for (NetFault f :
         {NetFault::NoReply, NetFault::WrongSum, NetFault::LateReply, NetFault::Dropped, NetFault::Refusal})
        for (Moment m : {Moment::Beginning, Moment::End})
            cells.push_back({f, m});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(, LanLogin, ::testing::ValuesIn(loginCells()),
                         [](const auto& info) { return cellName(info.param.fault, info.param.moment); });

} // namespace
