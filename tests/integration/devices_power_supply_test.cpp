// The power supply update through the panel's mailbox, against the
// simulated panel and supply over a real pseudo-terminal.
#include "app/clock.h"
#include "devices/power_supply_mailbox.h"
#include "devices/power_supply_update.h"
#include "images/brand_table.h"
#include "images/catalogue.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "panel/panel_tables.h"
#include "sim/bus/inspection.h"
#include "sim/installation.h"
#include "support/scripted_sink.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bank at which the simulated supply answers; supply() looks it up there, and the mailbox
// frames are expected to carry it.
constexpr int supplyBank = 75;

std::string text(int n) {
    return MessageCatalogue::text(MessageCatalogue::English, n);
}

std::uint8_t sum(const Bytes& bytes) {
    // The sum is taken in unsigned int and cut to its low byte, so it wraps at 256: 128 bytes of
    // 0xFF add up to 0x7F80 and give 0x80.
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Header of a request as the supply expects it: kind, address, length, their sum.
Bytes header(std::uint8_t kind, std::uint16_t address, std::uint8_t length) {
    // The address goes high byte first. A read of 2 bytes at 0x1005 becomes 01 10 05 02, followed
    // by the sum 0x18.
    Bytes h{kind, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), length};
    h.push_back(sum(h));
    return h;
}

Bytes withData(Bytes request, const Bytes& data) {
    request.insert(request.end(), data.begin(), data.end());
    // The data has its own sum, separate from the one in the header. A block of 128 bytes
    // therefore takes 5 + 128 + 1 = 134 bytes.
    request.push_back(sum(data));
    return request;
}

// A Brevano 704 panel with a power supply at bank 75; `supply` is the JSON of
// its "powerSupply" object.
class SupplyRun {
  public:
    explicit SupplyRun(const std::string& supply = "{}", const std::string& status = "{}") {
        // Both arguments are pasted into the scenario unchanged, so they must be complete JSON
        // objects.
        const std::string scenario = R"({"model": "704", "release": "5.1", "brand": 1, "status": )" + status +
                                     R"(, "devices": [{"kind": "powerSupply", "powerSupply": )" + supply +
                                     "}]}";
        sim_ = std::make_unique<sim::Installation>(sim::Scenario::fromJson(scenario));
        // The simulation is started before its pseudo-terminal path is asked for and mapped to
        // port 1, the port that update() and withOpenLink() use.
        sim_->start();
        link_.setPortMap(ComPortMap({{1, sim_->ptyPath()}}, false));
        installPanelLink(&link_);
        installClock(&clock_);
        MessageCatalogue::select(MessageCatalogue::English);
        selectBrand(1);
        for (int spare = 0; spare < 5; ++spare)
            sink_.answer(Answer::Ok);
    }
    // The clock and link are installed as pointers to members of this object, so they are
    // withdrawn before those members are destroyed.
    ~SupplyRun() {
        installClock(nullptr);
        installPanelLink(nullptr);
        sim_->stop();
    }

    void update() {
        ProcedureContext context;
        context.portNumber = 1;
        runPowerSupplyUpdate(sink_, context);
    }
    // Runs `use` on the open link, as the debug page does.
    void withOpenLink(const std::function<void()>& use) {
        link_.setProgressSink(&sink_);
        // A fatal assertion returns from this helper but not from the calling test. If the link
        // does not open, `use` is not run and the test goes on to its own checks.
        ASSERT_EQ(link_.open(1), 0);
        use();
        link_.close();
    }

    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& q : sink_.questions())
            texts.push_back(q.text);
        return texts;
    }
    // Returns a copy of the device as it is at the time of the call, so call it after the update
    // whose effects are to be examined.
    sim::bus::PowerSupplyDevice supply() const { return *sim::bus::powerSupplyDevice(*sim_, supplyBank, 0); }
    std::vector<Bytes> requests() const {
        std::vector<Bytes> all;
        // The named copy stays alive for the whole loop; ranging directly over supply().requests()
        // could refer into a temporary that is already gone.
        const auto device = supply();
        for (const auto& r : device.requests())
            all.push_back(r.bytes);
        return all;
    }
    sim::Installation& sim() { return *sim_; }
    ScriptedSink& sink() { return sink_; }

  private:
    ManualClock clock_;
    PanelLink link_;
    ScriptedSink sink_;
    // Declared last and so destroyed first, before the link, the sink and the clock.
    std::unique_ptr<sim::Installation> sim_;
};

struct Model {
    const char* name;
    int modelByte;
    // A reference, so the image must outlive the test parameters; the rows below use the
    // catalogue's own images.
    const FirmwareImage& image;
};

class PowerSupplyModels : public ::testing::TestWithParam<Model> {};

TEST_P(PowerSupplyModels, WritesTheImageOfItsModelByteAndClosesWithTheBytesAt0x1000) {
    const Model& m = GetParam();
    SupplyRun run(R"({"model": )" + std::to_string(m.modelByte) + "}");
    run.update();

    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(90)});
    EXPECT_EQ(run.sink().logText(), text(panelModel(2)->foundMessage) + text(24));
    const std::uint32_t length = m.image.size();
    // The gauge runs over the bytes from 0x8000 to the end of the image, without the padding of
    // the last block.
    EXPECT_EQ(run.sink().gaugeRange(), static_cast<int>(length - 0x8000));

    // Read of the model byte, command 1, the blocks, the 0xFF block at 0x000A, the closing short write.
    const std::vector<Bytes> requests = run.requests();
    // Rounds up to whole blocks. Image A has 0x1610 = 5648 bytes from 0x8000, and (5648 + 127) /
    // 128 gives 45.
    const std::size_t blocks = (length - 0x8000 + 127) / 128;
    // An assertion, because the checks below index into the list up to 2 + blocks.
    ASSERT_EQ(requests.size(), 2 + blocks + 2);
    EXPECT_EQ(requests[0], header(0x01, 0x1005, 2));
    const auto model = static_cast<std::uint8_t>(m.modelByte);
    // The command carries the model byte and the 12 that the read at 0x1005 returns, and ends in
    // the sum of its four bytes. For model 0x3C that is 0x38 + 0x3C + 12 = 0x80.
    EXPECT_EQ(requests[1], Bytes({0x38, model, 12, 0x00, static_cast<std::uint8_t>(0x38 + model + 12)}));
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint32_t address = 0x8000 + 128 * static_cast<std::uint32_t>(b);
        Bytes data(128, 0xFF);
        // Normally 128; for a last block that the image does not fill, the rest of the data keeps
        // the 0xFF it was created with.
        const std::uint32_t available = std::min<std::uint32_t>(128, length - address);
        std::copy_n(m.image.begin() + address, available, data.begin());
        ASSERT_EQ(requests[2 + b], withData(header(0x39, static_cast<std::uint16_t>(address), 128), data))
            << "block at 0x" << std::hex << address;
    }
    EXPECT_EQ(requests[2 + blocks], withData(header(0x39, 0x000A, 128), Bytes(128, 0xFF)));
    // The closing write brings the five image bytes 0x1000 to 0x1004, which end just before the
    // model byte at 0x1005.
    EXPECT_EQ(requests.back(),
              withData(header(0x02, 0x1000, 5), Bytes(m.image.begin() + 0x1000, m.image.begin() + 0x1005)));

    const auto supply = run.supply();
    EXPECT_EQ(supply.commandsAccepted(), 1);
    EXPECT_EQ(supply.restarts(), 1);
    // The supply's memory is compared for the length of the image, so the padding does not count
    // here.
    EXPECT_EQ(supply.memory(0x8000, length - 0x8000), Bytes(m.image.begin() + 0x8000, m.image.end()));
    EXPECT_EQ(run.sim().counters().busStops, 4);
    EXPECT_EQ(run.sim().counters().busStarts, 1);
    EXPECT_FALSE(run.sink().running());
}

INSTANTIATE_TEST_SUITE_P(, PowerSupplyModels,
                         ::testing::Values(Model{"A", 0x3C, PowerSupplyImageA},
                                           Model{"B", 0xA0, PowerSupplyImageB}),
                         [](const auto& info) { return std::string("Image") + info.param.name; });

TEST(PowerSupplyUpdate, ImageAEndsWithAPaddedBlockAt0x9600) {
    SupplyRun run;
    run.update();
    // Index 2 skips the model read and the command; 44 more is the 45th block, at 0x8000 + 44 *
    // 128 = 0x9600. With fewer requests, at() throws and the test fails.
    const Bytes last = run.requests().at(2 + 44);
    ASSERT_EQ(last.size(), 134u);
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 5), header(0x39, 0x9600, 128));
    // After the 5 header bytes come the last 16 bytes of the image, then 112 bytes of 0xFF, then
    // the data sum, which the last check leaves out.
    EXPECT_EQ(Bytes(last.begin() + 5, last.begin() + 21),
              Bytes(PowerSupplyImageA.begin() + 0x9600, PowerSupplyImageA.end()));
    EXPECT_EQ(Bytes(last.begin() + 21, last.end() - 1), Bytes(112, 0xFF));
}

// One exchange as it goes over the panel link: the request register, the
// mailbox, the announcement, the status until ready, the answer.
TEST(PowerSupplyMailbox, OneExchangeFrameByFrame) {
    SupplyRun run;
    Bytes model(2);
    run.withOpenLink([&] { EXPECT_EQ(mailboxRead(model.data(), 0x1005, 2, 0, 400), 0); });
    EXPECT_EQ(model, Bytes({0x3C, 12}));

    const auto frames = run.sim().frames();
    ASSERT_EQ(frames.size(), 5u);
    const Bytes request = header(0x01, 0x1005, 2);
    struct Expected {
        sim::wire::Kind kind;
        std::uint32_t address;
        std::uint16_t length;
        Bytes data;
    };
    // In the third frame, 5 is the length of the request just placed at 0x04AE and 7 is the length
    // read back from there in the fifth. The request must be in the mailbox before it is
    // announced, and the answer is fetched after the status read at 0x0430. One status read is
    // enough here.
    const Expected expected[] = {
        {sim::wire::Kind::Write, 0x0400, 5, {0, 0, 0, 0, 43}},
        {sim::wire::Kind::Write, 0x04AE, 5, request},
        {sim::wire::Kind::Write, 0x0400, 5, {5, 0, 7, 0, 42}},
        {sim::wire::Kind::Read, 0x0430, 2, {}},
        {sim::wire::Kind::Read, 0x04AE, 7, {}},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(frames[i].bank, supplyBank);
        EXPECT_EQ(frames[i].page, 0);
        EXPECT_EQ(frames[i].kind, expected[i].kind);
        EXPECT_EQ(frames[i].address, expected[i].address);
        EXPECT_EQ(frames[i].length, expected[i].length);
        EXPECT_EQ(frames[i].data, expected[i].data);
    }
}

TEST(PowerSupplyMailbox, AnyLengthInRequestsOfFiftyWithTheAttachedGauge) {
    SupplyRun run;
    Bytes written(120);
    // Counting from 1 to 120 gives each byte a different value, so a piece written or read at the
    // wrong offset is noticed.
    std::iota(written.begin(), written.end(), 1);
    Bytes read(120);
    run.withOpenLink([&] {
        run.sink().attachGauge();
        EXPECT_EQ(mailboxShortWriteAny(written.data(), 0x2000, written.size(), 0, 1000), 0);
        // The write detaches the gauge itself when it is done. Its 120 bytes make pieces of 50, 50
        // and 20, shown as 1, 2 and a final 0 on a range of 120 / 50 = 2.
        EXPECT_FALSE(run.sink().gaugeAttached());
        EXPECT_EQ(run.sink().gaugeValues(), std::vector<int>({1, 2, 0}));
        EXPECT_EQ(run.sink().gaugeRange(), 2);
        EXPECT_EQ(mailboxReadAny(read.data(), 0x2000, read.size(), 0, 1000), 0);
    });
    EXPECT_EQ(read, written);
    const std::vector<Bytes> requests = run.requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0], withData(header(0x02, 0x2000, 50), Bytes(written.begin(), written.begin() + 50)));
    // Each request starts 50 = 0x32 bytes after the one before, so the addresses are 0x2000,
    // 0x2032 and 0x2064.
    EXPECT_EQ(requests[1],
              withData(header(0x02, 0x2032, 50), Bytes(written.begin() + 50, written.begin() + 100)));
    EXPECT_EQ(requests[2], withData(header(0x02, 0x2064, 20), Bytes(written.begin() + 100, written.end())));
    EXPECT_EQ(requests[3], header(0x01, 0x2000, 50));
    EXPECT_EQ(requests[4], header(0x01, 0x2032, 50));
    EXPECT_EQ(requests[5], header(0x01, 0x2064, 20));
}

TEST(PowerSupplyMailbox, RefusesWhatDoesNotFitWithoutSending) {
    SupplyRun run;
    Bytes buffer(200);
    run.withOpenLink([&] {
        // The counts are one above what fits: 50 for a read or a short write, 128 for a block
        // write. In the last call 0xFFF0 + 17 is 0x10001, one past the end of the 16-bit address
        // range.
        EXPECT_EQ(mailboxRead(buffer.data(), 0x1000, 51, 0, 400), 1);
        EXPECT_EQ(mailboxShortWrite(buffer.data(), 0x1000, 51, 0, 400), 1);
        EXPECT_EQ(mailboxWrite(buffer.data(), 0x1000, 129, 0, 400), 1);
        EXPECT_EQ(mailboxReadAny(buffer.data(), 0xFFF0, 17, 0, 400), 1);
    });
    // The refusal has to come before the first frame, so not even the request register has been
    // written.
    EXPECT_TRUE(run.sim().frames().empty());
}

// Requests are counted from 1: the model byte read, command 1, the 45 blocks
// of image A (3..47), the 0xFF block at 0x000A (48), the closing short write (49).
struct AnswerFault {
    const char* name;
    // The JSON of the supply, handed to SupplyRun as it stands.
    const char* supply;
    std::vector<int> boxes;
    // How many STOPs the panel has counted, which tells whether the update ended before or after
    // the bus was stopped.
    int stops;
};

class PowerSupplyAnswerChecks : public ::testing::TestWithParam<AnswerFault> {};

TEST_P(PowerSupplyAnswerChecks, EachRefusedAnswerEndsWithItsBoxAndStartsTheBus) {
    const AnswerFault& f = GetParam();
    SupplyRun run(f.supply);
    run.update();
    std::vector<std::string> expected;
    for (int box : f.boxes)
        expected.push_back(text(box));
    EXPECT_EQ(run.boxes(), expected);
    EXPECT_EQ(run.sim().counters().busStops, f.stops);
    EXPECT_EQ(run.sim().counters().busStarts, 1);
    EXPECT_FALSE(run.sink().running());
}

// Faults in the model read or in command 1 end with 0 stops, so STOP comes after the command is
// accepted. Request 10 is the eighth block, at 0x8000 + 7 * 128 = 0x8380. A missing answer to
// request 48 still ends in box 90, because the update does not insist on that answer; a supply
// still restarting at the closing write ends in box 211.
INSTANTIATE_TEST_SUITE_P(
    , PowerSupplyAnswerChecks,
    ::testing::Values(
        AnswerFault{"ReadSum", R"({"faults": [{"request": 1, "kind": "badSum"}]})", {77}, 0},
        AnswerFault{"CommandSum", R"({"faults": [{"request": 2, "kind": "badSum"}]})", {209}, 0},
        AnswerFault{"CommandCode", R"({"faults": [{"request": 2, "kind": "badCode"}]})", {209}, 0},
        AnswerFault{"CommandByte3", R"({"faults": [{"request": 2, "kind": "badByte3"}]})", {209}, 0},
        AnswerFault{"BlockSum", R"({"faults": [{"request": 10, "kind": "badSum"}]})", {87}, 4},
        AnswerFault{"ClosingSum", R"({"faults": [{"request": 49, "kind": "badSum"}]})", {211}, 4},
        AnswerFault{"ClosingDuringRestart", R"({"rebootMs": 600000})", {211}, 4},
        AnswerFault{
            "RestartBlockUnanswered", R"({"faults": [{"request": 48, "kind": "noAnswer"}]})", {90}, 4},
        AnswerFault{"UnknownModel", R"({"model": "0x55"})", {208}, 0},
        AnswerFault{"SecondByteNot12", R"({"secondByte": 11})", {208}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PowerSupplyUpdate, AnUnknownSupplyGetsNothingButTheRead) {
    SupplyRun run(R"({"secondByte": 11})");
    run.update();
    // The second byte is not 12, so the update stops after its first request, with no command and
    // no block sent.
    EXPECT_EQ(run.requests(), std::vector<Bytes>{header(0x01, 0x1005, 2)});
}

// A status that never shows the answer ends the exchange after its time-out,
// measured on the procedure's clock: 4000 ms for a firmware block.
TEST(PowerSupplyUpdate, StatusPollEndsAtTheRequestsTimeOut) {
    // Request 3 is the first firmware block.
    SupplyRun run(R"({"faults": [{"request": 3, "kind": "noAnswer"}]})");
    // Read after SupplyRun has installed its manual clock, so both readings come from the same
    // clock.
    const std::uint64_t before = nowMs();
    run.update();
    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(87)});
    const auto supply = run.supply();
    // Exactly three requests: the unanswered block is not sent a second time.
    ASSERT_EQ(supply.requests().size(), 3u);
    // Every status read of the link waits 3 ms first.
    const int polls = supply.busyStatusReads();
    EXPECT_GE(polls * 3, 4000);
    // With the lower bound, this leaves exactly one possible count: 1334 polls make 4002 ms, while
    // 1333 make 3999 and 1335 make 4005.
    EXPECT_LE(polls * 3, 4000 + 3);
    EXPECT_GE(nowMs() - before, 4000u);
}

TEST(PowerSupplyUpdate, PanelRefusalsEndBeforeTheSupplyIsAsked) {
    struct Case {
        const char* status;
        int box;
    };
    for (const Case& c : {Case{R"({"programming": true})", 34}, Case{R"({"armed": true})", 33}}) {
        SCOPED_TRACE(c.status);
        SupplyRun run("{}", c.status);
        run.update();
        EXPECT_EQ(run.boxes(), std::vector<std::string>{text(c.box)});
        EXPECT_TRUE(run.requests().empty());
        // START is sent even though the supply was not asked anything.
        EXPECT_EQ(run.sim().counters().busStarts, 1);
    }
}

TEST(PowerSupplyUpdate, NoPortNoLock) {
    ManualClock clock;
    installClock(&clock);
    PanelLink link;
    // The port number is mapped, but to a path that does not exist, so opening the link fails.
    link.setPortMap(ComPortMap({{1, "/nonexistent/vesta-port"}}, false));
    installPanelLink(&link);
    MessageCatalogue::select(MessageCatalogue::English);
    ScriptedSink sink;
    sink.answer(Answer::Ok);
    ProcedureContext context;
    context.portNumber = 1;
    runPowerSupplyUpdate(sink, context);
    // Link and clock are local variables here, so the installed pointers are withdrawn before the
    // function ends.
    installPanelLink(nullptr);
    installClock(nullptr);
    ASSERT_EQ(sink.questions().size(), 1u);
    // rfind with position 0 tests whether the box begins with text 76; whatever follows it is not
    // compared.
    EXPECT_EQ(sink.questions()[0].text.rfind(text(76), 0), 0u);
    EXPECT_EQ(sink.beginCount(), 0);
}

} // namespace
