// A bus device update over the LAN: the keypads' procedure, through the
// newer network board and the panel to a keypad on the bus, against every
// fault of the board and of its connection.
#include "devices/peripheral_kind.h"
#include "devices/peripheral_update.h"
#include "link/lan_link.h"
#include "matrix_report.h"
#include "net_fault_kinds.h"
#include "net_lan_rig.h"
#include "net_leftovers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace net_faults;
using fault_matrix::Moment;

const std::string completedLine = "Update completed successfully!\n";
const std::string completedBox = "UPDATE PROCEDURE COMPLETED SUCCESSFULLY";
const std::string disconnectedBox = "Device disconnected";
const std::string startFailedBox = "Unable to send START HBUS command. Restart control panel manually";
const std::string fatalAtBox = "ATTENTION: fatal error during firmware update at address 0x";
const std::string retryQuestion =
    "Firmware programming error Retry?\n\nIf you answer Yes please be sure that "
    "Arvelo is not connected\nto the panel and that the connection cable is "
    "connected\n\nIf you answer No the device could be damaged";
// The retry after a Yes: its pauses and the four writes at register 0x000B.
constexpr std::uint64_t applicationRetryMs = 8000 + 1000 + 3000 + 10000 + 500;

// A 704 with one kind-B keypad (index 0, old boot loader) and the bus isolators.
std::string keypadScenario() {
    std::string json =
        R"({"model": "704", "release": "5.1", "brand": 1, "status": {}, )"
        R"("layout": {"keypadsConfigured": [0], "keypadsKindB": [0], "keypadsLost": []}, "devices": [)"
        R"({"kind": "keypad", "bank": 66, "page": 0, "keypadKind": 0, "boot": "old", )"
        R"("identity": "4b 50 30 30 30 30 30 30 30 30 30 30 30 30 30 31 20 20 31 2e 30 30 00 00 00 00"})";
    for (int page = 0; page < 15; ++page)
        json += R"(, {"kind": "isolator", "bank": 70, "page": )" + std::to_string(page) + "}";
    return json + "]}";
}

// The procedure's time on the clock.
std::uint64_t runKeypads(LanRig& rig) {
    const std::uint64_t start = rig.clock().nowMs();
    runPeripheralUpdate(rig.sink(), rig.context(), PeripheralKinds::keypads);
    return rig.clock().nowMs() - start;
}

// A clean update behind an unlocked board that the program knows unlocked.
struct Reference {
    int frames = 0;
    std::uint64_t ms = 0;
};

const Reference& reference() {
    static const Reference measured = [] {
        Reference r;
        forgetProgramUnlock();
        LanRig rig(true, keypadScenario());
        rig.letProgramKnowTheUnlock();
        const int before = rig.frames();
        rig.sink().answer(Answer::Ok);
        r.ms = runKeypads(rig);
        r.frames = rig.frames() - before;
        EXPECT_EQ(boxTexts(rig.sink()), std::vector<std::string>{completedBox}) << rig.sink().logText();
        forgetProgramUnlock();
        return r;
    }();
    return measured;
}

// Beginning: the first frame (the panel's state) fails on all three attempts.
// Middle: the frame halfway, in the write of the keypad's application; the
// user answers Yes to the retry (No after a refusal, which does not go
// away). End: the last frame, the bus's START (one attempt), whose failure
// still ends with the success texts.
struct KeypadCell {
    NetFault fault;
    Moment moment;
};

class KeypadUpdateOverLan : public ::testing::TestWithParam<KeypadCell> {};

TEST_P(KeypadUpdateOverLan, EndsAsSpecifiedAndRunsAgain) {
    const KeypadCell& cell = GetParam();
    const Reference& ref = reference();
    fault_matrix::Cell matrixCell("keypad update over LAN", faultName(cell.fault), cell.moment);
    const Leftovers before = currentLeftovers();
    forgetProgramUnlock();
    {
        LanRig rig(true, keypadScenario());
        rig.letProgramKnowTheUnlock();
        const int first = rig.frames() + 1;
        const int frame = cell.moment == Moment::Beginning ? first
                          : cell.moment == Moment::Middle  ? first + ref.frames / 2
                                                           : first + ref.frames - 1;
        rig.failFrame(cell.fault, frame);

        std::vector<std::string> boxes;
        std::uint64_t bound = ref.ms + failedLanBlockMs();
        switch (cell.moment) {
        case Moment::Beginning:
            rig.sink().answer(Answer::Ok);
            boxes = {disconnectedBox};
            break;
        case Moment::Middle:
            if (cell.fault == NetFault::Refusal) {
                rig.sink().answer(Answer::No).answer(Answer::Ok);
                boxes = {retryQuestion, fatalAtBox};
            } else {
                rig.sink().answer(Answer::Yes).answer(Answer::Ok);
                boxes = {retryQuestion, completedBox};
                bound += applicationRetryMs + 4 * failedLanBlockMs(1) + ref.ms;
            }
            break;
        case Moment::End:
            rig.sink().answer(Answer::Ok).answer(Answer::Ok);
            boxes = {startFailedBox, completedBox};
            break;
        }
        const std::uint64_t ms = runKeypads(rig);
        matrixCell.setOutcome(lastOutcome(rig.sink()));
        expectBoxesBeginWith(rig.sink(), boxes);
        const bool completes = boxes.back() == completedBox;
        EXPECT_EQ(rig.sink().logText().find(completedLine) != std::string::npos, completes)
            << rig.sink().logText();
        expectEndedWithin(rig, ms, bound);
    }
    {
        LanRig again(true, keypadScenario());
        again.sink().answer(Answer::Ok);
        runKeypads(again);
        EXPECT_EQ(boxTexts(again.sink()), std::vector<std::string>{completedBox}) << "second run";
        EXPECT_NE(again.sink().logText().find(completedLine), std::string::npos) << "second run";
        EXPECT_FALSE(again.sink().running());
        EXPECT_FALSE(lanLink().isConnected());
    }
    forgetProgramUnlock();
    expectNothingLeftSince(before);
}

std::vector<KeypadCell> keypadCells() {
    std::vector<KeypadCell> cells;
    for (NetFault f :
         {NetFault::NoReply, NetFault::WrongSum, NetFault::LateReply, NetFault::Dropped, NetFault::Refusal})
        for (Moment m : {Moment::Beginning, Moment::Middle, Moment::End})
            cells.push_back({f, m});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(, KeypadUpdateOverLan, ::testing::ValuesIn(keypadCells()),
                         [](const auto& info) { return cellName(info.param.fault, info.param.moment); });

} // namespace
