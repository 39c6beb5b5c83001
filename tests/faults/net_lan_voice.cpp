// The voice board update over the LAN: a board at release 3.00 brought to
// 5.00 through the newer network board, against every fault of the board and
// of its connection.
#include "devices/voice_update.h"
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
const std::string updateQuestion =
    "The voice board have not the last release installed. Do you wanto to update "
    "the messages to the last release?";
const std::string retryQuestion = "Error reading/writing ";
const std::string communicationBox = "Voice board communication error";
// A retried transfer: the close, the pause, the reopen.
constexpr std::uint64_t transferRetryMs = 500 + 200;

// A 704 whose voice board is at release 3.00 and holds messages 426 to 483,
// 2000 bytes each, from address 5000 on with gaps of 16 bytes.
std::string voiceScenario() {
    std::string json = R"({"model": "704", "release": "5.1", "brand": 1, "status": {"voiceBoard": true}, )"
                       R"("voiceBoard": {"release": "3.00", "messages": [)";
    for (int m = 426; m <= 483; ++m) {
        const int start = 5000 + (m - 426) * (2000 + 16);
        json += (m == 426 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(m) +
                R"(, "type": 2, "start": )" + std::to_string(start) + R"(, "length": 2000})";
    }
    return json + "]}}";
}

// The procedure's time on the clock.
std::uint64_t runVoice(LanRig& rig) {
    const std::uint64_t start = rig.clock().nowMs();
    runVoiceUpdate(rig.sink(), rig.context());
    return rig.clock().nowMs() - start;
}

struct Reference {
    int frames = 0;
    std::uint64_t ms = 0;
};

const Reference& reference() {
    static const Reference measured = [] {
        Reference r;
        forgetProgramUnlock();
        LanRig rig(true, voiceScenario());
        rig.letProgramKnowTheUnlock();
        const int before = rig.frames();
        rig.sink().answer(Answer::Yes).answer(Answer::Ok);
        r.ms = runVoice(rig);
        r.frames = rig.frames() - before;
        EXPECT_EQ(boxTexts(rig.sink()), (std::vector<std::string>{updateQuestion, completedBox}))
            << rig.sink().logText();
        forgetProgramUnlock();
        return r;
    }();
    return measured;
}

// Beginning: the first frame (the panel's state) fails on all three
// attempts. Middle: the frame halfway, a message's transfer; the user answers
// Yes to its retry (No after a refusal, which does not go away). End: the
// last transfer, the board's release marker.
struct VoiceCell {
    NetFault fault;
    Moment moment;
};

class VoiceUpdateOverLan : public ::testing::TestWithParam<VoiceCell> {};

TEST_P(VoiceUpdateOverLan, EndsAsSpecifiedAndRunsAgain) {
    const VoiceCell& cell = GetParam();
    const Reference& ref = reference();
    fault_matrix::Cell matrixCell("voice update over LAN", faultName(cell.fault), cell.moment);
    const Leftovers before = currentLeftovers();
    forgetProgramUnlock();
    {
        LanRig rig(true, voiceScenario());
        rig.letProgramKnowTheUnlock();
        rig.failFrame(cell.fault, rig.procedureFrameAt(cell.moment, ref.frames, 1));

        std::vector<std::string> boxes;
        std::uint64_t bound = ref.ms + failedLanBlockMs();
        switch (cell.moment) {
        case Moment::Beginning:
            rig.sink().answer(Answer::Ok);
            boxes = {disconnectedBox};
            break;
        case Moment::Middle:
            if (cell.fault == NetFault::Refusal) {
                rig.sink().answer(Answer::Yes).answer(Answer::No);
                boxes = {updateQuestion, retryQuestion};
            } else {
                rig.sink().answer(Answer::Yes).answer(Answer::Yes).answer(Answer::Ok);
                boxes = {updateQuestion, retryQuestion, completedBox};
                bound += transferRetryMs;
            }
            break;
        case Moment::End:
            rig.sink().answer(Answer::Yes).answer(Answer::Ok);
            boxes = {updateQuestion, communicationBox};
            break;
        }
        const std::uint64_t ms = runVoice(rig);
        matrixCell.setOutcome(lastOutcome(rig.sink()));
        expectBoxesBeginWith(rig.sink(), boxes);
        const bool completes = boxes.back() == completedBox;
        EXPECT_EQ(rig.sink().logText().find(completedLine) != std::string::npos, completes)
            << rig.sink().logText();
        expectEndedWithin(rig, ms, bound);
    }
    {
        LanRig again(true, voiceScenario());
        again.sink().answer(Answer::Yes).answer(Answer::Ok);
        runVoice(again);
        EXPECT_EQ(boxTexts(again.sink()), (std::vector<std::string>{updateQuestion, completedBox}))
            << "second run";
        EXPECT_FALSE(again.sink().running());
        EXPECT_FALSE(lanLink().isConnected());
    }
    forgetProgramUnlock();
    expectNothingLeftSince(before);
}

std::vector<VoiceCell> voiceCells() {
    std::vector<VoiceCell> cells;
    for (NetFault f :
         {NetFault::NoReply, NetFault::WrongSum, NetFault::LateReply, NetFault::Dropped, NetFault::Refusal})
        for (Moment m : {Moment::Beginning, Moment::Middle, Moment::End})
            cells.push_back({f, m});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(, VoiceUpdateOverLan, ::testing::ValuesIn(voiceCells()),
                         [](const auto& info) { return cellName(info.param.fault, info.param.moment); });

} // namespace
