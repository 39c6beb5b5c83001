// The simulated voice board behind the panel (bank 254), reached with
// frames built by hand.
#include "images/device_secrets.h"
#include "sim/voice/voice_board.h"
#include "support/sim_running.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using simhost::Bytes;
using simhost::exchange;

constexpr std::uint8_t kBrevano = device_secrets::linkKeys[1];
// On the link, bank byte 2 selects panel bank 254.
constexpr std::uint8_t kVoiceBankByte = 2;
constexpr auto kSilence = 300ms;

// Splits a 24-bit address over two header fields: 0x41FFF0 becomes page 0x41 and address 0xFFF0.
// The cast to 16 bits drops the part that the page carries.
Bytes readFrame(std::uint32_t address, std::uint16_t length) {
    return simhost::header(0x00, static_cast<std::uint8_t>(address >> 16), kVoiceBankByte,
                           static_cast<std::uint16_t>(address), length);
}

// The length field is taken from the data, so the two cannot disagree; it has 16 bits.
Bytes writeFrame(std::uint32_t address, const Bytes& data) {
    return simhost::join(simhost::header(0x01, static_cast<std::uint8_t>(address >> 16), kVoiceBankByte,
                                         static_cast<std::uint16_t>(address),
                                         static_cast<std::uint16_t>(data.size())),
                         data);
}

Bytes withSum(Bytes data) {
    data.push_back(simhost::sum(data));
    return data;
}

// This is a printf format. The %s stands inside the voiceBoard object, after the message list, and
// a percent sign added to the text would have to be doubled.
const char* const kBoard = R"({"voiceBoard": {"release": "4.00", "messages": [
    {"number": 2, "type": 1, "start": 5000, "length": 300},
    {"number": 3, "type": 2, "start": "0x10000", "end": "0x10100"}]%s}})";

// An addition must begin with its own comma, as in the calls below. Text beyond 511 characters
// would be cut off, and the closing braces with it.
std::string board(const std::string& more = "") {
    char text[512];
    std::snprintf(text, sizeof text, kBoard, more.c_str());
    return text;
}

TEST(SimVoiceBoard, HoldsTheDirectoryRecordingsAndMarkerTheScenarioDescribes) {
    RunningSim r(board());
    // An entry takes ten bytes, so message 2 starts at 10. Start and end are stored lowest byte
    // first: 0x1388 is 5000 and 0x14B4 is 5300, the first address after the recording. The type
    // follows.
    EXPECT_EQ(exchange(*r.port, readFrame(10, 10), 11, kBrevano),
              withSum({0x88, 0x13, 0, 0, 0xB4, 0x14, 0, 0, 1, 0}));
    // The scenario has no message 1, and its place in the directory reads as zeros.
    EXPECT_EQ(exchange(*r.port, readFrame(0, 10), 11, kBrevano), withSum(Bytes(10, 0))) << "no message 1";
    // The marker is the release as text.
    EXPECT_EQ(exchange(*r.port, readFrame(0x41FFF0, 4), 5, kBrevano), withSum({'4', '.', '0', '0'}));
    // Works out the expected sound from the description of message 3 alone, so the test needs no
    // stored recording. The range 0x10000 to 0x10100 is 256 bytes because the end is not part of
    // it.
    const Bytes recording = sim::voice::VoiceBoard::recording({3, 2, 0x10000, 0x10100, 3});
    EXPECT_EQ(exchange(*r.port, readFrame(0x10000, 256), 257, kBrevano), withSum(recording));
    EXPECT_EQ(r.sim.memory(254, 0, 0x10000, 256), recording);
    EXPECT_EQ(r.sim.memory(254, 0, 0x20000, 2), (Bytes{0xFF, 0xFF})) << "erased elsewhere";
}

TEST(SimVoiceBoard, AnswersInsideItsMemoryOnlyAndNotAtAllWhenAbsent) {
    RunningSim r(board());
    // These are the last four bytes of the memory, which ends before 0x420000. The acknowledgement
    // is 1 + 2 + 3 + 4.
    EXPECT_EQ(exchange(*r.port, writeFrame(0x41FFFC, {1, 2, 3, 4}), 1, kBrevano), Bytes{10});
    EXPECT_EQ(exchange(*r.port, readFrame(0x41FFFC, 4), 5, kBrevano), withSum({1, 2, 3, 4}));
    // One byte more crosses the end. The board then stays silent for the whole frame and does not
    // send the part it has.
    EXPECT_TRUE(exchange(*r.port, readFrame(0x41FFFC, 5), 6, kBrevano, false, kSilence).empty());
    EXPECT_TRUE(exchange(*r.port, writeFrame(0x41FFFE, {1, 2, 3}), 1, kBrevano, false, kSilence).empty());

    // The description is otherwise the same, so the silence comes from the board being absent.
    RunningSim absent(board(R"(, "present": false)"));
    EXPECT_TRUE(exchange(*absent.port, readFrame(0x41FFF0, 4), 5, kBrevano, false, kSilence).empty());
}

TEST(SimVoiceBoard, AFaultHitsTheFramesOfItsTransferOnly) {
    // The fault is tied to writes into message 2 and is good for two frames.
    RunningSim r(
        board(R"(, "faults": [{"transfer": "writeData", "message": 2, "kind": "badChecksum", "count": 2}])"));
    // A hundred times 7 is 700, or 0x2BC, so the good acknowledgement is 0xBC and the faulted one
    // 0xBD.
    const Bytes data(100, 7);
    const Bytes goodAck{static_cast<std::uint8_t>(simhost::sum(data))};
    const Bytes badAck{static_cast<std::uint8_t>(goodAck[0] + 1)};
    // Lies in message 3, so it is acknowledged correctly and does not use up the count.
    EXPECT_EQ(exchange(*r.port, writeFrame(0x10000, data), 1, kBrevano), goodAck) << "message 3";
    EXPECT_EQ(exchange(*r.port, writeFrame(5000, data), 1, kBrevano), badAck);
    // Message 2 covers 5000 to 5299. This frame starts in its middle, so a frame belongs to a
    // message by its range and not by the start address alone.
    EXPECT_EQ(exchange(*r.port, writeFrame(5200, data), 1, kBrevano), badAck);
    EXPECT_EQ(exchange(*r.port, writeFrame(5000, data), 1, kBrevano), goodAck) << "the count is spent";
}

TEST(SimVoiceBoard, ADescriptionItCannotUseIsRefused) {
    // Each text is added to a description that loads without it, so the added part is what causes
    // the refusal.
    for (const char* more : {R"(, "faults": [{"transfer": "erase", "kind": "noReply"}])",
                             R"(, "faults": [{"transfer": "readData", "message": 2, "kind": "lateReply"}])",
                             R"(, "entries": {"501": "00"})", R"(, "marker": "00", "release": "5.00")"}) {
        SCOPED_TRACE(more);
        EXPECT_THROW(sim::Scenario::fromJson(board(more)), sim::ScenarioError);
    }
    // Only 16 bytes are left between 0x41FFF0 and the end of the memory, too few for a recording
    // of 100.
    EXPECT_THROW(sim::Scenario::fromJson(
                     R"({"voiceBoard": {"messages": [{"number": 1, "start": "0x41FFF0", "length": 100}]}})"),
                 sim::ScenarioError);
}

} // namespace
