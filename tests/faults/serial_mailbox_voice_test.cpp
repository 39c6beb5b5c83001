// The fault matrix of the two procedures that move their data through the
// panel in requests of their own: the power supply's mailbox and the voice
// board's messages.
//
// Power supply: beginning = the first request to the supply (its model
// read), middle = a firmware block halfway, end = the closing short write;
// the announcement of a new request does not count, as the procedure does
// not look at its answer.
// Its refusals are answers the mailbox rules refuse: command 1 answered with
// a code other than 0xC7, a firmware block or the closing write answered
// with a wrong header sum.
//
// Voice board (a 4.00 board, brought to 5.00 by rewriting message 484):
// beginning = the release marker read, middle = the data of message 484,
// end = the marker write. The board has no refusal of its own: its memory
// answers whatever lies inside it, so the refusal column has no cells. The
// format of a 5.00 board writes the whole 4 MB reference set; it is left
// out of the matrix, whose runs must stay short, and its transfers are the
// same message writes as the update's.
//
// Voice board conversion (a 3.00 board, whose messages 426-483 are read
// before the 4.00 and 5.00 steps): beginning = the release marker read,
// middle = a read halfway through the messages, end = the marker read that
// closes the reading. Its writes are the update's above.
#include "devices/power_supply_update.h"
#include "devices/voice_update.h"
#include "serial_cells.h"
#include "text/message_ids.h"

#include <gtest/gtest.h>

using namespace serial_faults;

namespace {

constexpr int startFailed = 110;
constexpr int command1Failed = 209;
constexpr int command3Failed = 211;
constexpr int boardError = 121;
constexpr int transferRetryQuestion = 122;
constexpr int updateToLatestQuestion = 172;

std::vector<int> framesOfBank(const std::vector<sim::wire::Request>& frames, int bank) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].bank == bank)
            numbers.push_back(static_cast<int>(i) + 1);
    return numbers;
}

std::string supplyScenario(const std::string& faults) {
    return R"({"model": "704", "release": "5.1", "brand": 1, "devices": [{"kind": "powerSupply", "powerSupply": {"faults": [)" +
           faults + "]}}]}";
}

// Requests announced to the supply in a clean run: model read, command 1,
// the blocks of image A (0x8000 to 0x9600), the 0xFF block at 0x000A, the
// closing short write.
constexpr int supplyBlocks = (0x9600 - 0x8000) / 0x80 + 1;
constexpr int middleBlockRequest = 2 + supplyBlocks / 2;
constexpr int closingRequest = 2 + supplyBlocks + 2;

Family powerSupply() {
    Family family;
    family.procedure = "power supply";
    family.scenario = supplyScenario("");
    family.run = runPowerSupplyUpdate;
    family.cleanBoxes = {text(Msg::updateCompleted)};
    // The announcement that a new request follows is written without looking
    // at its answer; every other request frame decides its exchange.
    family.transfers = [](const std::vector<sim::wire::Request>& frames) {
        std::vector<int> numbers;
        const std::vector<std::uint8_t> newRequest = {0, 0, 0, 0, 0x2B};
        for (int number : framesOfBank(frames, 75))
            if (frames[static_cast<std::size_t>(number - 1)].data != newRequest)
                numbers.push_back(number);
        return numbers;
    };
    family.scenarioFor = [](Fault fault, Moment moment) {
        if (fault != Fault::Refusal)
            return std::string();
        switch (moment) {
        case Moment::Beginning:
            return supplyScenario(R"({"request": 2, "kind": "badCode"})");
        case Moment::Middle:
            return supplyScenario(R"({"request": )" + std::to_string(middleBlockRequest) +
                                  R"(, "kind": "badSum"})");
        case Moment::End:
            break;
        }
        return supplyScenario(R"({"request": )" + std::to_string(closingRequest) + R"(, "kind": "badSum"})");
    };
    return family;
}

std::vector<CellCase> powerSupplyCases() {
    const std::string modelUnread = text(Msg::deviceDisconnected);
    const std::string blockLost = text(Msg::fatalUpdateError);
    const std::string closingLost = text(command3Failed);
    const std::string noStart = text(startFailed);
    const std::string done = text(Msg::updateCompleted);
    return {
        {Fault::NoReply, Moment::Beginning, {modelUnread}},
        {Fault::WrongSum, Moment::Beginning, {modelUnread}},
        {Fault::LateReply, Moment::Beginning, {done}},
        {Fault::HangUp, Moment::Beginning, {modelUnread, noStart}},
        {Fault::Refusal, Moment::Beginning, {text(command1Failed)}},
        {Fault::NoReply, Moment::Middle, {blockLost}},
        {Fault::WrongSum, Moment::Middle, {blockLost}},
        {Fault::LateReply, Moment::Middle, {done}},
        {Fault::HangUp, Moment::Middle, {blockLost, noStart}},
        {Fault::Refusal, Moment::Middle, {blockLost}},
        {Fault::NoReply, Moment::End, {closingLost}},
        {Fault::WrongSum, Moment::End, {closingLost}},
        {Fault::LateReply, Moment::End, {done}},
        {Fault::HangUp, Moment::End, {closingLost, noStart}},
        {Fault::Refusal, Moment::End, {closingLost}},
    };
}

// A 4.00 board with message 484 recorded: the update rewrites 484 and the marker.
const std::string voiceScenario =
    R"({"model": "704", "release": "5.1", "brand": 1, "status": {"voiceBoard": true}, "voiceBoard": {"release": "4.00", "messages": [{"number": 484, "type": 2, "start": 5000, "length": 2500}]}})";

Family voiceBoard() {
    Family family;
    family.procedure = "voice board";
    family.scenario = voiceScenario;
    family.run = runVoiceUpdate;
    family.answers = {Answer::Yes};
    family.cleanBoxes = {text(updateToLatestQuestion), text(Msg::updateCompleted)};
    family.transfers = [](const std::vector<sim::wire::Request>& frames) {
        return framesOfBank(frames, 254);
    };
    return family;
}

// A 3.00 board with message 470 recorded (468 in 4.00): the conversion reads
// the 58 directory entries of 426-483 and 470's data (25 frames), which
// puts the middle read at the entry of 467.
const std::string convertedVoiceScenario =
    R"({"model": "704", "release": "5.1", "brand": 1, "status": {"voiceBoard": true}, "voiceBoard": {"release": "3.00", "messages": [{"number": 470, "type": 2, "start": 5000, "length": 2500}]}})";

Family convertedVoiceBoard() {
    Family family = voiceBoard();
    family.procedure = "voice board conversion";
    family.scenario = convertedVoiceScenario;
    family.transfers = [](const std::vector<sim::wire::Request>& frames) {
        std::vector<int> reads;
        for (int number : framesOfBank(frames, 254))
            if (frames[static_cast<std::size_t>(number - 1)].kind == sim::wire::Kind::Read)
                reads.push_back(number);
        return reads;
    };
    return family;
}

// Both voice families fail alike at the beginning (the release read) and
// come through a late reply; in the middle and at the end as given.
std::vector<CellCase> voiceCells(const std::vector<std::string>& middleLost,
                                 const std::vector<std::string>& endLost) {
    const std::vector<std::string> boardLost = {text(boardError)};
    const std::vector<std::string> done = {text(updateToLatestQuestion), text(Msg::updateCompleted)};
    std::vector<CellCase> cells;
    for (const auto& [moment, lost] :
         {std::pair{Moment::Beginning, boardLost}, std::pair{Moment::Middle, middleLost},
          std::pair{Moment::End, endLost}}) {
        cells.push_back({Fault::NoReply, moment, lost});
        cells.push_back({Fault::WrongSum, moment, lost});
        cells.push_back({Fault::LateReply, moment, done});
        cells.push_back({Fault::HangUp, moment, lost});
    }
    return cells;
}

std::vector<CellCase> voiceCases() {
    const std::string question = text(updateToLatestQuestion);
    return voiceCells({question, text(transferRetryQuestion, 484)}, {question, text(boardError)});
}

std::vector<CellCase> convertedVoiceCases() {
    const std::string question = text(updateToLatestQuestion);
    return voiceCells({question, text(transferRetryQuestion, 467)},
                      {question, text(transferRetryQuestion, 483)});
}

} // namespace

TEST(SerialFaultMatrix, PowerSupply) {
    SerialRig rig;
    runCells(rig, powerSupply(), powerSupplyCases());
}

TEST(SerialFaultMatrix, VoiceBoard) {
    SerialRig rig;
    runCells(rig, voiceBoard(), voiceCases());
}

TEST(SerialFaultMatrix, VoiceBoardConversion) {
    SerialRig rig;
    runCells(rig, convertedVoiceBoard(), convertedVoiceCases());
}
