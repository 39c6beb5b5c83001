// The simulated panel answers hand-built frames the way the frame protocol says.
#include "images/device_secrets.h"
#include "support/sim_running.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using simhost::Bytes;
using simhost::exchange;
using simhost::header;

// Key at index 1. Scenarios below that name no brand answer to this key, and
// SilentOnHeadersThatDoNotDecodeThenListensAgain shows that the keys at 0 and 2 then get silence.
constexpr std::uint8_t kBrevano = device_secrets::linkKeys[1];
constexpr auto kSilence = 300ms; // well past the simulator's quiet gap, well short of a host time-out

Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The sum is the low byte of the added data: {0xAB, 0xCD} adds up to 0x178 and gives 0x78. A read
// reply is the data followed by this byte, so expected replies are built here from the bare data.
Bytes withSum(Bytes data) {
    data.push_back(simhost::sum(data));
    return data;
}

// Reads bank 0 with command 0x00. The host must wait for length + 1 bytes because the panel adds
// the sum after the data.
Bytes readRegister(RunningSim& r, std::uint16_t address, std::uint16_t length, std::uint8_t key = kBrevano) {
    return exchange(*r.port, header(0x00, 0, 0, address, length), length + 1u, key);
}

TEST(SimPanel, AnswersModelAndReleaseUnderEachBrandKey) {
    struct Case {
        int brand;
        const char* model;
        const char* release;
        const char* modelCode;
    };
    // The model may be given in three digits or in five; the panel reports five digits either way.
    for (const Case& c :
         {Case{0, "701", "1.0", "00701"}, Case{1, "704", "5.1", "00704"}, Case{2, "00702", "2.1", "00702"}}) {
        SCOPED_TRACE(c.modelCode);
        RunningSim r(std::string(R"({"brand": )") + std::to_string(c.brand) + R"(, "model": ")" + c.model +
                     R"(", "release": ")" + c.release + R"("})");
        // The brand number is also the index of its key, so the scenario and the host agree on the
        // key through c.brand alone.
        const std::uint8_t key = device_secrets::linkKeys[static_cast<std::size_t>(c.brand)];
        EXPECT_EQ(readRegister(r, 0x4005, 5, key), withSum(ascii(c.modelCode)));
        EXPECT_EQ(readRegister(r, 0x4000, 3, key), withSum(ascii(c.release)));
    }
}

TEST(SimPanel, StatusWordSitsAtTheLayoutAddressOfModelAndRelease) {
    struct Case {
        const char* model;
        const char* release;
        std::uint16_t address;
    };
    // The address depends on both values: the 704 keeps 0x0D22 for releases 2.0 and 2.1 but moves
    // to 0x0D24 at 5.0. The 701 at 1.0 has its word at address 0.
    for (const Case& c :
         {Case{"702", "2.0", 0x0D12}, Case{"704", "2.0", 0x0D22}, Case{"704", "2.1", 0x0D22},
          Case{"704", "5.0", 0x0D24}, Case{"703", "3.0", 0x0D1C}, Case{"701", "1.0", 0x0000}}) {
        SCOPED_TRACE(std::string(c.model) + " " + c.release);
        RunningSim r(std::string(R"({"model": ")") + c.model + R"(", "release": ")" + c.release +
                     R"(", "status": {"programming": true}})");
        // The programming flag adds 0x40 to the idle word 0x00 0x88, giving 0xC8. A read from a
        // wrong address would not show this pair followed by its sum.
        EXPECT_EQ(readRegister(r, c.address, 2), withSum({0x00, 0xC8}));
    }
}

TEST(SimPanel, StatusFlagsSetTheBitsTheHostTests) {
    struct Case {
        sim::PanelStatus status;
        std::array<std::uint8_t, 2> word;
    };
    // Each case changes one flag from the defaults. Programming sets 0x40 in the second byte and
    // largeMemory sets 0x08 in the first, but armed and voiceBoard work the other way round and
    // clear a bit: 0x88 becomes 0x80 when armed and 0x08 with a voice board.
    for (const Case& c : {Case{{}, {0x00, 0x88}}, Case{{.programming = true}, {0x00, 0xC8}},
                          Case{{.armed = true}, {0x00, 0x80}}, Case{{.voiceBoard = true}, {0x00, 0x08}},
                          Case{{.largeMemory = true}, {0x08, 0x88}}})
        EXPECT_EQ(c.status.word(), c.word);
}

TEST(SimPanel, LayoutEntriesLandInTheirBankAtTheModelsAddress) {
    RunningSim r(R"({"model": "704", "release": "2.0",
        "layout": {"keypadsConfigured": [0, 1, 2, 9], "readersConfigured": "0f 00 00 01",
                   "codeRecords": {"ascii": "123456"}}})");
    // A list of numbers becomes a bit map, lowest bit first: 0, 1 and 2 give 0x07 in the first
    // byte, and 9 is bit 1 of the second byte, 0x02.
    EXPECT_EQ(readRegister(r, 0x0CF8, 2), withSum({0x07, 0x02})); // the 704's own release-2.x entry
    // An entry given as a string of hexadecimal is stored byte for byte, with no bit map made from
    // it.
    EXPECT_EQ(readRegister(r, 0x0CEE, 4), withSum({0x0F, 0x00, 0x00, 0x01})); // its own readers entry
    // Code records live in panel memory (bank 255, 24-bit address 0x0042F6).
    EXPECT_EQ(exchange(*r.port, header(0x00, 0x00, 1, 0x42F6, 6), 7, kBrevano), withSum(ascii("123456")));
}

TEST(SimPanel, WriteIsAcknowledgedWithTheDataSumAndKept) {
    struct Case {
        std::uint8_t page;
        std::uint8_t bankByte;
        std::uint16_t address;
        int bank;
        std::uint32_t fullAddress;
    };
    // Thirteen characters, which must match the 13 in the write header, the read header and the
    // memory check below.
    const Bytes data = ascii("verifica 128k");
    // The bank byte picks the panel memory: 0 is bank 0, 1 is bank 255 and 2 is bank 254. The page
    // supplies the address bits above the low 16, so page 0x01 with address 0x2345 is 0x012345.
    for (const Case& c : {Case{0x00, 0, 0x1000, 0, 0x1000}, Case{0x01, 1, 0x2345, 255, 0x012345},
                          Case{0x41, 2, 0xFFF0, 254, 0x41FFF0}}) {
        SCOPED_TRACE(c.bank);
        RunningSim r("{}");
        const Bytes write = simhost::join(header(0x01, c.page, c.bankByte, c.address, 13), data);
        // A write is answered by one byte, the sum of the data the panel received, so the host can
        // tell that the data arrived whole.
        EXPECT_EQ(exchange(*r.port, write, 1, kBrevano), Bytes{simhost::sum(data)});
        // The same header with command 0x00 reads the data back through the link; the check after
        // it looks at the memory directly, by bank number and full address.
        EXPECT_EQ(exchange(*r.port, header(0x00, c.page, c.bankByte, c.address, 13), 14, kBrevano),
                  withSum(data));
        EXPECT_EQ(r.sim.memory(c.bank, 0, c.fullAddress, 13), data);
        // Stops the test here if the list is empty, since the next lines index its first entry.
        // The read above must not have added an entry.
        ASSERT_EQ(r.sim.writes().size(), 1u);
        EXPECT_EQ(r.sim.writes()[0].bank, c.bank);
        EXPECT_EQ(r.sim.writes()[0].address, c.fullAddress);
    }
}

TEST(SimPanel, BusCommandsAreCountedAndLeaveTheModelCodeAlone) {
    RunningSim r("{}");
    // A write to 0x4007 stops the bus and one to 0x4008 starts it. The two data bytes are zero, so
    // the acknowledgement is the sum 0x00.
    const Bytes stop = simhost::join(header(0x01, 0, 0, 0x4007, 2), {0, 0});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(exchange(*r.port, stop, 1, kBrevano), Bytes{0x00});
    // Stops do not nest: four of them are counted one by one, yet the single start below sets the
    // bus running again.
    EXPECT_FALSE(r.sim.counters().busRunning);
    EXPECT_EQ(exchange(*r.port, simhost::join(header(0x01, 0, 0, 0x4008, 2), {0, 0}), 1, kBrevano),
              Bytes{0x00});
    const sim::Counters c = r.sim.counters();
    EXPECT_EQ(c.busStops, 4);
    EXPECT_EQ(c.busStarts, 1);
    EXPECT_TRUE(c.busRunning);
    // The five bytes of the model code cover 0x4005 to 0x4009, which includes both command
    // addresses. If the panel stored the command data as ordinary memory, zeros would show up
    // inside the code.
    EXPECT_EQ(readRegister(r, 0x4005, 5), withSum(ascii("00704")));
}

TEST(SimPanel, HighSpeedSwitchAcknowledgesThenRunsAt115200) {
    RunningSim r("{}");
    // The host port is still at its first rate here, so the acknowledgement is taken before anyone
    // has followed the switch.
    EXPECT_EQ(exchange(*r.port, simhost::join(header(0x01, 0, 0, 0x400D, 2), {0, 0}), 1, kBrevano),
              Bytes{0x00});
    EXPECT_EQ(r.sim.baud(), 115200);
    EXPECT_EQ(r.sim.counters().highSpeedSwitches, 1);

    // A pty carries bytes at any rate; the trace tells a host that forgot to follow.
    EXPECT_EQ(readRegister(r, 0x4005, 5), withSum(ascii("00704")));
    // The read above was answered although the host still sent at 57600, and it is counted as one
    // mismatch.
    EXPECT_EQ(r.sim.counters().rateMismatches, 1);
    r.port->setBaud(115200);
    EXPECT_EQ(readRegister(r, 0x4005, 5), withSum(ascii("00704")));
    // Once the host has followed, a further read leaves the count at 1.
    EXPECT_EQ(r.sim.counters().rateMismatches, 1);
    // A local copy, so that begin and end belong to the same container.
    const auto trace = r.sim.trace();
    // Frames count from 1: the switch was frame 1 and the read at the old rate frame 2.
    const auto mismatch =
        std::find_if(trace.begin(), trace.end(), [](const sim::TraceEntry& e) { return e.frame == 2; });
    // Must hold before the iterator is dereferenced below.
    ASSERT_NE(mismatch, trace.end());
    EXPECT_EQ(mismatch->hostBaud, 57600);
    EXPECT_EQ(mismatch->baud, 115200);
}

TEST(SimPanel, SilentOnHeadersThatDoNotDecodeThenListensAgain) {
    const Bytes good = header(0x00, 0, 0, 0x4005, 5);
    Bytes badSum = good;
    // Byte 7 is the last of the eight header bytes and holds the header's checksum; raising it by
    // one leaves the other fields valid.
    ++badSum[7];
    struct Case {
        const char* name;
        Bytes request;
        std::uint8_t key;
    };
    // Each case spoils one thing in a frame that would otherwise be answered. The unknown command
    // and the bank byte 3 travel under the right key in a header built the normal way, so they are
    // refused for their content.
    for (const Case& c : {Case{"bad header checksum", badSum, kBrevano},
                          Case{"brand 0 key", good, device_secrets::linkKeys[0]},
                          Case{"brand 2 key", good, device_secrets::linkKeys[2]},
                          Case{"unknown command", header(0x05, 0, 0, 0x4005, 5), kBrevano},
                          Case{"panel bank byte 3", header(0x00, 0, 3, 0x4005, 5), kBrevano}}) {
        SCOPED_TRACE(c.name);
        RunningSim r("{}");
        // Nothing may be waiting before the request goes out, or the silence checked below would
        // prove little.
        EXPECT_TRUE(r.port->receive(1, 10ms).empty());
        r.port->send(simhost::scrambleRequest(c.request, c.key));
        EXPECT_TRUE(r.port->receive(1, kSilence).empty());
        // Checked before the good read that follows, because that read is a received frame and
        // would raise the second counter.
        EXPECT_EQ(r.sim.counters().framesRejected, 1);
        EXPECT_EQ(r.sim.counters().framesReceived, 0);
        // The same simulator must answer the very next good frame, so a refused header leaves
        // nothing behind that would shift the following bytes.
        EXPECT_EQ(readRegister(r, 0x4005, 5), withSum(ascii("00704")));
    }
}

TEST(SimPanel, PositionScrambleFollowsTheScenarioMode) {
    struct Case {
        const char* mode;
        bool position;
        bool answered;
    };
    // In auto mode the panel answers frames with and without the position scramble. Mode on
    // refuses a frame without it, and mode off refuses one with it.
    for (const Case& c : {Case{"auto", true, true}, Case{"auto", false, true}, Case{"on", true, true},
                          Case{"on", false, false}, Case{"off", true, false}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.position ? " with" : " without"));
        RunningSim r(std::string(R"({"positionScramble": ")") + c.mode + R"("})");
        const Bytes data{0x11, 0x22, 0x33};
        const Bytes write = simhost::join(header(0x01, 0, 0, 0x2000, 3), data);
        // The short time-out is for the cases that get no answer; they would otherwise wait for
        // the full time-out of exchange.
        const Bytes ack = exchange(*r.port, write, 1, kBrevano, c.position, kSilence);
        const Bytes read =
            exchange(*r.port, header(0x00, 0, 0, 0x2000, 3), 4, kBrevano, c.position, kSilence);
        if (c.answered) {
            // 0x11 + 0x22 + 0x33 is 0x66.
            EXPECT_EQ(ack, Bytes{0x66});
            EXPECT_EQ(read, withSum(data));
            // In auto mode this shows that the panel worked out which form the frame had, since
            // the scenario did not say.
            EXPECT_EQ(r.sim.trace().back().positionScrambled, c.position);
        } else {
            EXPECT_TRUE(ack.empty());
            EXPECT_TRUE(read.empty());
        }
    }
}

TEST(SimPanel, ExtendedReadAnswersEightDiscardedBytesThenTheData) {
    // The bank on the link is one less than the bank of the device: 0x47 here is 0x46 in the
    // request.
    RunningSim r(R"({"devices": [{"bank": "0x47", "page": 0,
                     "memory": {"0x00000C": {"ascii": "1137B11SIM900M64_ST"}}}]})");
    // The length counts the eight discarded bytes as well: 8 + 20 = 28, and the sum makes the
    // reply 29 bytes.
    const Bytes request = simhost::extendedHeader(0, 0x46, 0x00000C, 20 + 8);
    const Bytes reply = exchange(*r.port, request, 29, kBrevano);
    // The iterator ranges below need all 29 bytes.
    ASSERT_EQ(reply.size(), 29u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 8), request); // the discarded part echoes the request
    // The text is 19 characters long and fills positions 8 to 26.
    EXPECT_EQ(Bytes(reply.begin() + 8, reply.begin() + 27), ascii("1137B11SIM900M64_ST"));
    EXPECT_EQ(reply[27], 0xFF); // one byte past the text: erased
    // The sum covers the echoed request too, so a host must add up the bytes it discards.
    EXPECT_EQ(reply[28], simhost::sum(Bytes(reply.begin(), reply.begin() + 28)));

    // A device that is not on the bus does not answer.
    EXPECT_TRUE(
        exchange(*r.port, simhost::extendedHeader(1, 0x46, 12, 13), 14, kBrevano, false, kSilence).empty());
}

TEST(SimPanel, DeviceBanksAnswerOnlyForDevicesOnTheBus) {
    // Bank 66 is addressed by bank byte 65. Commands 0x10 and 0x11 read and write device banks,
    // where 0x00 and 0x01 serve the panel's own memory.
    RunningSim r(R"({"devices": [{"bank": 66, "page": 0, "memory": {"0x0406": "10 00 00 00"}}]})");
    EXPECT_EQ(exchange(*r.port, header(0x10, 0, 65, 0x0406, 4), 5, kBrevano), withSum({0x10, 0, 0, 0}));
    const Bytes write = simhost::join(header(0x11, 0, 65, 0x0C00, 2), {0xAB, 0xCD});
    // 0xAB + 0xCD is 0x178, of which the low byte is sent.
    EXPECT_EQ(exchange(*r.port, write, 1, kBrevano), Bytes{0x78});
    EXPECT_EQ(r.sim.memory(66, 0, 0x0C00, 2), (Bytes{0xAB, 0xCD}));

    // The bank is right but no device sits at page 5, so neither the read nor the write below gets
    // a byte back.
    EXPECT_TRUE(exchange(*r.port, header(0x10, 5, 65, 0x0406, 4), 5, kBrevano, false, kSilence).empty());
    const Bytes absentWrite = simhost::join(header(0x11, 5, 65, 0x0C00, 2), {0xAB, 0xCD});
    EXPECT_TRUE(exchange(*r.port, absentWrite, 1, kBrevano, false, kSilence).empty());
}

TEST(SimPanel, Bank253WritesThePanelEepromWithThePageAsHighAddress) {
    RunningSim r("{}");
    // Bank byte 252 is bank 253. The data does not stay in a device bank: page 0x01 and address
    // 0x2345 put it at 0x012345 of bank 255.
    const Bytes write = simhost::join(header(0x11, 0x01, 252, 0x2345, 2), {0x12, 0x34});
    EXPECT_EQ(exchange(*r.port, write, 1, kBrevano), Bytes{0x46});
    EXPECT_EQ(r.sim.memory(255, 0, 0x012345, 2), (Bytes{0x12, 0x34}));
}

TEST(SimPanel, FrameWhoseDataStopsComingIsDroppedAndTheNextAnswered) {
    RunningSim r("{}");
    // The header announces ten data bytes but only four follow.
    const Bytes partial = simhost::join(header(0x01, 0, 0, 0x2000, 10), {1, 2, 3, 4});
    r.port->send(simhost::scrambleRequest(partial, kBrevano));
    // Waiting this long also lets the quiet gap pass, after which the panel gives up on the frame.
    EXPECT_TRUE(r.port->receive(1, kSilence).empty());
    EXPECT_EQ(r.sim.counters().framesIncomplete, 1);
    // The zeros show that none of the four bytes was stored, and the reply shows that the panel
    // took the new header as a header and not as the missing data.
    EXPECT_EQ(readRegister(r, 0x2000, 4), withSum({0, 0, 0, 0}));
}

TEST(SimPanel, PacedRepliesTakeTheirLineTime) {
    RunningSim r(R"({"pace": true})");
    // The steady clock is not moved by changes of the system time, which could falsify the
    // measured span.
    const auto start = std::chrono::steady_clock::now();
    // The clock runs from before the request to the last reply byte, so both directions count
    // towards the time.
    const Bytes reply = exchange(*r.port, header(0x00, 0, 1, 0, 200), 201, kBrevano);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.size(), 201u);
    // 8 bytes in and 201 out at 11 bits per byte and 57600 baud: at least 39.9 ms.
    EXPECT_GE(took, 39ms);
}

// A device model of a later kind plugs in behind the panel.
class RecordingBus : public sim::DeviceBus {
  public:
    // Fills the reply with the page number, so that the bytes the host receives tell which page
    // reached the bus.
    std::optional<Bytes> read(int bank, std::uint8_t page, std::uint32_t address,
                              std::size_t length) override {
        calls.push_back("read " + std::to_string(bank) + "/" + std::to_string(page) + " @" +
                        std::to_string(address));
        return Bytes(length, page);
    }
    // Returning false for bank 99 stands for a device that does not answer; the panel then sends
    // no acknowledgement.
    bool write(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) override {
        calls.push_back("write " + std::to_string(bank) + "/" + std::to_string(page) + " @" +
                        std::to_string(address) + " x" + std::to_string(data.size()));
        return bank != 99;
    }
    // Calls in the order they came, with decimal numbers. The test compares the list after the
    // simulator has stopped.
    std::vector<std::string> calls;
};

TEST(SimPanel, DeviceBanksGoToThePluggedBusWithTheScenarioContents) {
    sim::Installation sim(
        sim::Scenario::fromJson(R"({"devices": [{"bank": 66, "page": 1, "memory": {"0x0406": "aa bb"}}]})"));
    auto bus = std::make_shared<RecordingBus>();
    // Plugged in before start, and the scenario's contents then arrive on this bus as its first
    // writes.
    sim.setDeviceBus(bus);
    sim.start();
    simhost::Port port(sim.ptyPath());
    // The scenario has a device at page 1 only, yet page 7 is answered: with a bus plugged in, the
    // bus decides who is there.
    EXPECT_EQ(exchange(port, header(0x10, 7, 65, 0x0456, 3), 4, kBrevano), withSum({7, 7, 7}));
    EXPECT_EQ(
        exchange(port, simhost::join(header(0x11, 2, 98, 0x0000, 1), {0x5A}), 1, kBrevano, false, kSilence),
        Bytes{}); // the bus says nobody answers in bank 99
    sim.stop();
    // The scenario's device comes first, as an empty write at address 0 and then its two bytes at
    // 0x0406, which is 1030. The host's two requests follow; 0x0456 is 1110.
    EXPECT_EQ(bus->calls, (std::vector<std::string>{"write 66/1 @0 x0", "write 66/1 @1030 x2",
                                                    "read 66/7 @1110", "write 99/2 @0 x1"}));
}

TEST(SimPanel, LinkReplacesAStaleLinkRefusesOtherFilesAndGoesAtStop) {
    const std::string dir = testing::TempDir() + "sim_link_test";
    std::filesystem::create_directories(dir);
    const std::string link = dir + "/com1";
    // A link left by an earlier run would make create_symlink throw; removing a path that does not
    // exist is no error.
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/null", link);
    {
        sim::Installation sim(sim::Scenario::fromJson("{}"));
        sim.setLinkPath(link);
        sim.start();
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.slavePath());
        sim.stop();
        // is_symlink looks at the link itself, so a link left pointing at a vanished terminal
        // would still be noticed.
        EXPECT_FALSE(std::filesystem::is_symlink(link));
    }
    // The temporary stream is closed at the end of this statement, so the regular file is in place
    // before start.
    std::ofstream(link) << "not a link";
    sim::Installation sim(sim::Scenario::fromJson("{}"));
    sim.setLinkPath(link);
    try {
        sim.start();
        ADD_FAILURE() << "started over a regular file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("exists and is not a symbolic link"), std::string::npos)
            << e.what();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
