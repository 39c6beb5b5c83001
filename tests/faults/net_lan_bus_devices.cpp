// Bus device updates over the LAN, through the newer network board and the
// panel to one device on the bus, against every fault of the board and of its
// connection: the keypads' procedure (its own sweeps, a reconnection before
// every keypad), the expanders' (the application retry, which empties the
// board's kept greeting before it reconnects) and the flush readers' (the
// engine without a retry).
#include "devices/peripheral_kind.h"
#include "devices/peripheral_update.h"
#include "link/lan_link.h"
#include "matrix_report.h"
#include "net_fault_kinds.h"
#include "net_lan_rig.h"
#include "net_leftovers.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <gtest/gtest.h>

#include <map>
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

// A 704 with the layout and the device given, and the bus isolators.
std::string installation(const std::string& layout, const std::string& device) {
    std::string json = R"({"model": "704", "release": "5.1", "brand": 1, "status": {}, "layout": {)" +
                       layout + R"(}, "devices": [)" + device;
    for (int page = 0; page < 15; ++page)
        json += R"(, {"kind": "isolator", "bank": 70, "page": )" + std::to_string(page) + "}";
    return json + "]}";
}

// What tells the kinds apart here. In the middle (the application's write)
// the keypads and expanders ask whether to retry; the others end at once.
// After a failed START the transceiver ends without the success texts. The
// GSM communicator sends START (a write of three attempts) on its failure
// ends too; after a late reply (the board still holds the late answer while
// START's attempts run out) or a refusal (the board locked again) that START
// fails as well.
struct LanKind {
    const char* matrixName;
    const PeripheralSpec& spec;
    std::string scenario;
    bool retriesTheApplication;
    bool completesAfterFailedStart = true;
    bool startsTheBusAfterFailure = false;
};

const std::vector<LanKind>& lanKinds() {
    static const std::vector<LanKind> kinds = {
        {"keypad update over LAN", PeripheralKinds::keypads,
         installation(
             R"("keypadsConfigured": [0], "keypadsKindB": [0], "keypadsLost": [])",
             R"({"kind": "keypad", "bank": 66, "page": 0, "keypadKind": 0, "boot": "old", )"
             R"("identity": "4b 50 30 30 30 30 30 30 30 30 30 30 30 30 30 31 20 20 31 2e 30 30 00 00 00 00"})"),
         true},
        {"expander update over LAN", PeripheralKinds::expanders,
         installation(R"("expandersConfigured": [0])", R"({"kind": "expander", "bank": 67, "page": 0})"),
         true},
        {"flush reader update over LAN", PeripheralKinds::flushReader,
         installation(R"("readersConfigured": [0], "readersActive": [0])",
                      R"({"kind": "reader", "bank": 65, "page": 0})"),
         false},
        {"wall reader update over LAN", PeripheralKinds::wallReader,
         installation(R"("readersConfigured": [0], "readersActive": [0])",
                      R"({"kind": "reader", "bank": 65, "page": 0})"),
         false},
        {"GSM communicator update over LAN", PeripheralKinds::gsmCommunicator,
         installation(R"("gsmConfigured": [0])", R"({"kind": "gsm", "bank": 71, "page": 0})"), false, true,
         true},
        {"transceiver update over LAN", PeripheralKinds::transceiver,
         installation(R"("readersConfigured": [0])", R"({"kind": "transceiver", "bank": 65, "page": 0})"),
         false, false},
        {"power card update over LAN", PeripheralKinds::powerCard,
         installation(R"("powerCardConfigured": [0])", R"({"kind": "powerCard", "bank": 75})"), false},
    };
    return kinds;
}

// The procedure's time on the clock.
std::uint64_t runUpdate(LanRig& rig, const LanKind& kind) {
    const std::uint64_t start = rig.clock().nowMs();
    runPeripheralUpdate(rig.sink(), rig.context(), kind.spec);
    return rig.clock().nowMs() - start;
}

// A clean update behind an unlocked board that the program knows unlocked.
struct Reference {
    int frames = 0;
    std::uint64_t ms = 0;
};

Reference measureReference(const LanKind& kind) {
    Reference r;
    forgetProgramUnlock();
    LanRig rig(true, kind.scenario);
    rig.letProgramKnowTheUnlock();
    const int before = rig.frames();
    rig.sink().answer(Answer::Ok);
    r.ms = runUpdate(rig, kind);
    r.frames = rig.frames() - before;
    EXPECT_EQ(boxTexts(rig.sink()), std::vector<std::string>{completedBox}) << rig.sink().logText();
    forgetProgramUnlock();
    return r;
}

const Reference& reference(const LanKind& kind) {
    static std::map<const LanKind*, Reference> measured;
    auto found = measured.find(&kind);
    if (found == measured.end())
        found = measured.emplace(&kind, measureReference(kind)).first;
    return found->second;
}

// Beginning: the first frame (the panel's state) fails on all three attempts.
// Middle: the frame halfway, in the write of the device's application; the
// user answers Yes to the retry (No after a refusal, which does not go
// away); a kind without the retry ends there. End: the last frame, the bus's
// START (one attempt), whose failure still ends with the success texts.
struct LanCell {
    const LanKind* kind;
    NetFault fault;
    Moment moment;
};

class BusDeviceUpdateOverLan : public ::testing::TestWithParam<LanCell> {};

TEST_P(BusDeviceUpdateOverLan, EndsAsSpecifiedAndRunsAgain) {
    const LanCell& cell = GetParam();
    const LanKind& kind = *cell.kind;
    const Reference& ref = reference(kind);
    fault_matrix::Cell matrixCell(kind.matrixName, faultName(cell.fault), cell.moment);
    const Leftovers before = currentLeftovers();
    forgetProgramUnlock();
    {
        LanRig rig(true, kind.scenario);
        rig.letProgramKnowTheUnlock();
        rig.failFrame(cell.fault, rig.procedureFrameAt(cell.moment, ref.frames, 0));

        std::vector<std::string> boxes;
        std::uint64_t bound = ref.ms + failedLanBlockMs();
        switch (cell.moment) {
        case Moment::Beginning:
            rig.sink().answer(Answer::Ok);
            boxes = {disconnectedBox};
            break;
        case Moment::Middle:
            if (!kind.retriesTheApplication) {
                rig.sink().answer(Answer::Ok);
                boxes = {MessageCatalogue::text(Msg::fatalUpdateError)};
            } else if (cell.fault == NetFault::Refusal) {
                rig.sink().answer(Answer::No).answer(Answer::Ok);
                boxes = {retryQuestion, fatalAtBox};
            } else {
                rig.sink().answer(Answer::Yes).answer(Answer::Ok);
                boxes = {retryQuestion, completedBox};
                bound += applicationRetryMs + 4 * failedLanBlockMs(1) + ref.ms;
            }
            break;
        case Moment::End:
            rig.sink().answer(Answer::Ok);
            if (kind.completesAfterFailedStart)
                rig.sink().answer(Answer::Ok);
            boxes = kind.completesAfterFailedStart ? std::vector<std::string>{startFailedBox, completedBox}
                                                   : std::vector<std::string>{startFailedBox};
            break;
        }
        if (kind.startsTheBusAfterFailure && cell.moment != Moment::End) {
            bound += failedLanBlockMs();
            if (cell.fault == NetFault::LateReply || cell.fault == NetFault::Refusal) {
                rig.sink().answer(Answer::Ok);
                boxes.push_back(startFailedBox);
            }
        }
        const std::uint64_t ms = runUpdate(rig, kind);
        matrixCell.setOutcome(lastOutcome(rig.sink()));
        expectBoxesBeginWith(rig.sink(), boxes);
        const bool completes = boxes.back() == completedBox;
        EXPECT_EQ(rig.sink().logText().find(completedLine) != std::string::npos, completes)
            << rig.sink().logText();
        expectEndedWithin(rig, ms, bound);
    }
    {
        LanRig again(true, kind.scenario);
        again.sink().answer(Answer::Ok);
        runUpdate(again, kind);
        EXPECT_EQ(boxTexts(again.sink()), std::vector<std::string>{completedBox}) << "second run";
        EXPECT_NE(again.sink().logText().find(completedLine), std::string::npos) << "second run";
        EXPECT_FALSE(again.sink().running());
        EXPECT_FALSE(lanLink().isConnected());
    }
    forgetProgramUnlock();
    expectNothingLeftSince(before);
}

std::vector<LanCell> lanCells(const LanKind& kind) {
    std::vector<LanCell> cells;
    for (NetFault f :
         {NetFault::NoReply, NetFault::WrongSum, NetFault::LateReply, NetFault::Dropped, NetFault::Refusal})
        for (Moment m : {Moment::Beginning, Moment::Middle, Moment::End})
            cells.push_back({&kind, f, m});
    return cells;
}

std::string lanCellName(const ::testing::TestParamInfo<LanCell>& info) {
    return cellName(info.param.fault, info.param.moment);
}

INSTANTIATE_TEST_SUITE_P(Keypad, BusDeviceUpdateOverLan, ::testing::ValuesIn(lanCells(lanKinds()[0])),
                         lanCellName);
INSTANTIATE_TEST_SUITE_P(Expander, BusDeviceUpdateOverLan, ::testing::ValuesIn(lanCells(lanKinds()[1])),
                         lanCellName);
INSTANTIATE_TEST_SUITE_P(FlushReader, BusDeviceUpdateOverLan, ::testing::ValuesIn(lanCells(lanKinds()[2])),
                         lanCellName);
INSTANTIATE_TEST_SUITE_P(WallReader, BusDeviceUpdateOverLan, ::testing::ValuesIn(lanCells(lanKinds()[3])),
                         lanCellName);
INSTANTIATE_TEST_SUITE_P(GsmCommunicator, BusDeviceUpdateOverLan,
                         ::testing::ValuesIn(lanCells(lanKinds()[4])), lanCellName);
INSTANTIATE_TEST_SUITE_P(Transceiver, BusDeviceUpdateOverLan, ::testing::ValuesIn(lanCells(lanKinds()[5])),
                         lanCellName);
INSTANTIATE_TEST_SUITE_P(PowerCard, BusDeviceUpdateOverLan, ::testing::ValuesIn(lanCells(lanKinds()[6])),
                         lanCellName);

} // namespace
