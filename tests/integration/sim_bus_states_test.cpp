// The simulated loaders answer only what is valid in their state, on a stopped bus, and their planned faults.
#include "sim_bus_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace simbus;
using State = sim::bus::KernelLoaderDevice::State;

// Checks which requests a simulated loader answers in each of its states, and how planned faults
// change that. Reader builds a simulator with one new-boot reader and reach() drives it through
// stop, loader command, kernel and autoexecution as far as a test needs. The tests then send
// single writes or reads and compare the answer, the device state and the record. An unanswered
// write shows as false and an unanswered read as nullopt. A new Reader starts afresh, so loops
// build one per case.
constexpr std::uint16_t kCommandRegister = 0x0404;
constexpr std::uint8_t kNewBoot = 0x70;

// A new-boot reader brought into a state the way an update would.
struct Reader {
    // The extra text is pasted inside the device object after its kind, so it must begin with a
    // comma, as in , "faults": {"reset": 1}.
    explicit Reader(const std::string& extra = "") : r(R"({"devices": [{"kind": "reader")" + extra + "}]}") {}

    bool command() { return write(r, kReaders, 0, kCommandRegister, {kNewBoot}); }
    // The default 0x41A is the reader's whole kernel, 1050 bytes or 21 blocks; a smaller count
    // sends only its beginning, from 0x2800.
    bool kernel(std::size_t bytes = 0x41A) {
        return writeBlock(r, kReaders, 0, 0x2800, pattern(bytes, 1), 50);
    }
    bool autoexecute() { return write(r, kReaders, 0, 0x0000, {0xFF}); }

    // Starts from a fresh reader and leaves the bus stopped. The ASSERTs return from this function
    // only, so after a failure the calling test still runs on, with the reader short of the wanted
    // state.
    void reach(State state) {
        ASSERT_TRUE(stopBus(r));
        if (state == State::Application)
            return;
        ASSERT_TRUE(command());
        if (state == State::AwaitingKernel)
            return;
        // Hung is reached by leaving out the last block: 1000 of 1050 bytes arrive, autoexecution
        // is still acknowledged, and the loader then answers nothing more.
        ASSERT_TRUE(kernel(state == State::Hung ? 0x41A - 50 : 0x41A));
        ASSERT_TRUE(autoexecute());
    }
    State state() { return loaderDevice(r, kReaders, 0).state(); }

    RunningSim r;
};

// Every case must stay unanswered and leave the state as it was; a request that was silently
// carried out would show in the state check.
TEST(SimBusStates, LoaderIgnoresWhatItsStateDoesNotExpect) {
    struct Case {
        const char* name;
        State state;
        // The bus is started only after reach(), which itself needs it stopped.
        bool startBusFirst;
        std::uint16_t address;
        Bytes data;
    };
    const Bytes frame(66, 0x3C);
    const Bytes block(50, 0x3C);
    // Two cases cross a limit. A 50-byte block at 0x2C00 ends at 0x2C31, past the kernel's last
    // address 0x2C19, and a 66-byte frame at 0xDFF0 begins 16 bytes below the application range
    // although it ends inside it.
    const Case cases[] = {
        {"loader command while the bus runs", State::Application, true, kCommandRegister, {kNewBoot}},
        {"old-boot command to a new-boot reader", State::Application, false, kCommandRegister, {0x05}},
        {"command at the keypads' register", State::Application, false, 0x0454, {kNewBoot}},
        {"command of two bytes", State::Application, false, kCommandRegister, {kNewBoot, kNewBoot}},
        {"kernel block before the command", State::Application, false, 0x2800, block},
        {"autoexecution before the command", State::Application, false, 0x0000, {0xFF}},
        {"application frame before the command", State::Application, false, 0xE000, frame},
        {"RESET before the command", State::Application, false, 0x000A, {0xFF}},
        {"application frame before the kernel runs", State::AwaitingKernel, false, 0xE000, frame},
        {"RESET before the kernel runs", State::AwaitingKernel, false, 0x000A, {0xFF}},
        {"kernel block running past the kernel range", State::AwaitingKernel, false, 0x2C00, block},
        {"kernel block once the bus runs again", State::AwaitingKernel, true, 0x2800, block},
        {"autoexecution of two bytes", State::AwaitingKernel, false, 0x0000, {0xFF, 0xFF}},
        {"kernel block once the kernel runs", State::KernelRunning, false, 0x2800, block},
        {"loader command once the kernel runs", State::KernelRunning, false, kCommandRegister, {kNewBoot}},
        {"application frame starting below the range", State::KernelRunning, false, 0xDFF0, frame},
        {"application frame once the bus runs again", State::KernelRunning, true, 0xE000, frame},
        {"RESET once the bus runs again", State::KernelRunning, true, 0x000A, {0xFF}},
        {"application frame after a partial kernel was started", State::Hung, false, 0xE000, frame},
        {"RESET after a partial kernel was started", State::Hung, false, 0x000A, {0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader;
        reader.reach(c.state);
        if (c.startBusFirst) {
            ASSERT_TRUE(startBus(reader.r));
        }
        EXPECT_FALSE(write(reader.r, kReaders, 0, c.address, c.data));
        EXPECT_EQ(reader.state(), c.state);
        EXPECT_FALSE(loaderDevice(reader.r, kReaders, 0).record().applicationComplete);
    }
}

// In the application state a read is answered whether the bus runs or not; in the three loader
// states it is not, even at addresses that answered before.
TEST(SimBusStates, OnlyTheRunningApplicationAnswersReads) {
    for (State state : {State::AwaitingKernel, State::KernelRunning, State::Hung}) {
        SCOPED_TRACE(static_cast<int>(state));
        Reader reader;
        // This read comes before reach(), on the same reader, so the later silence is due to the
        // state and not to the address.
        EXPECT_TRUE(read(reader.r, kReaders, 0, 0x0406, 4)); // with the bus running, too
        reader.reach(state);
        EXPECT_FALSE(read(reader.r, kReaders, 0, 0x0406, 4));
        EXPECT_FALSE(read(reader.r, kReaders, 0, 0xFEC0, 22));
    }
}

// Starting the bus suspends the load without losing the state: the block is ignored, but after the
// next stop no new loader command is needed.
TEST(SimBusStates, KernelLoadWaitsOutARunningBusAndGoesOnAfterTheNextStop) {
    Reader reader;
    reader.reach(State::AwaitingKernel);
    ASSERT_TRUE(startBus(reader.r));
    EXPECT_FALSE(reader.kernel(50));
    ASSERT_TRUE(stopBus(reader.r));
    // Sends the kernel from its first block again, as nothing was taken while the bus ran.
    EXPECT_TRUE(reader.kernel());
    EXPECT_TRUE(reader.autoexecute());
    EXPECT_EQ(reader.state(), State::KernelRunning);
}

// Repeats are harmless while no kernel block has come; the first block closes that window.
TEST(SimBusStates, RepeatedLoaderCommandsAreAnsweredUntilTheKernelComes) {
    Reader reader;
    reader.reach(State::AwaitingKernel);
    EXPECT_TRUE(reader.command());
    EXPECT_TRUE(reader.command());
    EXPECT_TRUE(reader.kernel(50));
    // Once the kernel has begun, the command register lies in no range the loader takes.
    EXPECT_FALSE(reader.command());
    // One command from reach() and two repeats make three; the fourth, unanswered one is not
    // recorded.
    EXPECT_EQ(loaderDevice(reader.r, kReaders, 0).record().loaderCommands, Bytes(3, kNewBoot));
}

// The keypad kinds share registers and kernel range, but brisko's application starts at 0x4000 and
// that of the others at 0x4800.
TEST(SimBusStates, KeypadsTakeOnlyTheirOwnKindsApplicationRange) {
    struct Case {
        const char* keypadKind;
        std::uint16_t first;
        bool briskoRangeTaken;
    };
    for (const Case& c :
         {Case{"brisko", 0x4000, true}, Case{"quillo", 0x4800, false}, Case{"tolm", 0x4800, false}}) {
        SCOPED_TRACE(c.keypadKind);
        RunningSim r(std::string(R"({"devices": [{"kind": "keypad", "keypadKind": ")") + c.keypadKind +
                     R"("}]})");
        ASSERT_TRUE(stopBus(r));
        // The keypads' command register is not the readers'.
        EXPECT_FALSE(write(r, kKeypads, 0, kCommandRegister, {0x6F}));
        ASSERT_TRUE(write(r, kKeypads, 0, 0x0454, {0x6F}));
        // The keypad kernel is 0x60E = 1550 bytes, 31 blocks of 50, and must be complete or the
        // application frames below would meet a hung loader.
        ASSERT_TRUE(writeBlock(r, kKeypads, 0, 0x0400, pattern(0x60E, 4), 50));
        ASSERT_TRUE(write(r, kKeypads, 0, 0x0000, {0xFF}));
        // The frame covers 0x4000 to 0x4041, inside brisko's range and wholly below the other two.
        EXPECT_EQ(write(r, kKeypads, 0, 0x4000, Bytes(66, 1)), c.briskoRangeTaken);
        // 0x4800 lies in all three ranges, so this also shows that a refused frame does not spoil
        // the next one.
        EXPECT_TRUE(write(r, kKeypads, 0, 0x4800, Bytes(66, 1)));
        EXPECT_EQ(loaderDevice(r, kKeypads, 0).applicationRange().first, c.first);
    }
}

// Both memory sizes acknowledge the write, so only reading back tells them apart: the smaller one
// returns 13 bytes of 0xFF, the length of the check text.
TEST(SimBusStates, KeypadMemoryCheckKeepsTheBytesOnlyWithTheLargerMemory) {
    const Bytes check = ascii("verifica 128k");
    for (bool large : {true, false}) {
        SCOPED_TRACE(large);
        RunningSim r(
            std::string(R"({"devices": [{"kind": "keypad", "keypadKind": "quillo", "largeMemory": )") +
            (large ? "true" : "false") + "}]}");
        ASSERT_TRUE(stopBus(r));
        EXPECT_TRUE(write(r, kKeypads, 0, 0x0C00, check));
        EXPECT_EQ(read(r, kKeypads, 0, 0x0C00, 13), large ? check : Bytes(13, 0xFF));
    }
}

// A fault leaves the named step's first requests unanswered, or every one of them.
TEST(SimBusStates, PlannedFaultsSilenceTheirStep) {
    struct Case {
        const char* faults;
        State state;
        std::uint16_t address;
        Bytes data; // empty: a read of 4 bytes
        // One entry for each request to send, in order; its length sets how often the request is
        // repeated.
        std::vector<bool> answered;
        State after;
    };
    const Bytes block(50, 0x11);
    // A number silences that many requests and then lets them through: with "loaderCommand": 2 the
    // answers are no, no, yes, and only the third moves the reader to AwaitingKernel. A silenced
    // request has no effect, so "always" leaves the state where it began.
    const Case cases[] = {
        {R"({"loaderCommand": "always"})",
         State::Application,
         kCommandRegister,
         {kNewBoot},
         {false, false, false},
         State::Application},
        {R"({"loaderCommand": 2})",
         State::Application,
         kCommandRegister,
         {kNewBoot},
         {false, false, true},
         State::AwaitingKernel},
        {R"({"kernelBlock": 1})", State::AwaitingKernel, 0x2800, block, {false, true}, State::AwaitingKernel},
        {R"({"kernelBlock": "always"})",
         State::AwaitingKernel,
         0x2800,
         block,
         {false, false},
         State::AwaitingKernel},
        {R"({"reset": 1})", State::KernelRunning, 0x000A, {0xFF}, {false, true}, State::Application},
        {R"({"reset": "always"})",
         State::KernelRunning,
         0x000A,
         {0xFF},
         {false, false},
         State::KernelRunning},
        {R"({"read": 2})", State::Application, 0x0406, {}, {false, false, true}, State::Application},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Reader reader(std::string(R"(, "faults": )") + c.faults);
        // The faulted step must come after the state asked for; otherwise the requests sent by
        // reach() would meet the fault first.
        reader.reach(c.state);
        for (std::size_t i = 0; i < c.answered.size(); ++i) {
            const bool answered = c.data.empty() ? read(reader.r, kReaders, 0, c.address, 4).has_value()
                                                 : write(reader.r, kReaders, 0, c.address, c.data);
            EXPECT_EQ(answered, c.answered[i]) << "request " << i;
        }
        EXPECT_EQ(reader.state(), c.after);
    }
}

// The kernel is complete here, unlike in the Hung case, yet without an accepted autoexecution the
// loader neither runs it nor hangs.
TEST(SimBusStates, AutoexecutionFaultLeavesTheKernelWaiting) {
    Reader reader(R"(, "faults": {"autoexecution": "always"})");
    reader.reach(State::AwaitingKernel);
    ASSERT_TRUE(reader.kernel());
    EXPECT_FALSE(reader.autoexecute());
    EXPECT_EQ(reader.state(), State::AwaitingKernel);
}

// After a failed pass the loader takes frames again only once the restart is written to 0x000B,
// and that restart discards what the pass had already stored.
TEST(SimBusStates, FailingProgrammingPassesNeedTheRestartAndAWholeRewrite) {
    Reader reader(R"(, "faults": {"applicationWrite": 1})");
    reader.reach(State::KernelRunning);
    const Bytes application = pattern(0x2000, 9);
    // The first pass goes silent halfway through the range.
    EXPECT_TRUE(writeBlock(reader.r, kReaders, 0, 0xE000,
                           Bytes(application.begin(), application.begin() + 0x0FF0), 66));
    // The frame covers 0xEFF0 to 0xF031 and so crosses the middle of the range at 0xF000, where
    // the failing pass stops answering.
    EXPECT_FALSE(write(reader.r, kReaders, 0, 0xE000 + 0x0FF0, Bytes(66, 0)));
    EXPECT_FALSE(
        write(reader.r, kReaders, 0, 0xE000 + 0x0FF0, Bytes(66, 0))); // and stays so without the restart
    ASSERT_TRUE(write(reader.r, kReaders, 0, 0x000B, {0x00}));
    // The restart erased the range: writing only the missing half leaves it incomplete.
    EXPECT_TRUE(writeBlock(reader.r, kReaders, 0, 0xE000 + 0x1000,
                           Bytes(application.begin() + 0x1000, application.end()), 66));
    EXPECT_FALSE(loaderDevice(reader.r, kReaders, 0).record().applicationComplete);
    // The second half is written over once more without another restart; the range is complete as
    // soon as the first half is there too.
    EXPECT_TRUE(writeBlock(reader.r, kReaders, 0, 0xE000, application, 66));
    EXPECT_TRUE(write(reader.r, kReaders, 0, 0x000A, {0xFF}));

    const auto device = loaderDevice(reader.r, kReaders, 0);
    EXPECT_EQ(device.record().application, application);
    EXPECT_TRUE(device.record().applicationComplete);
    EXPECT_EQ(device.record().programmingRestarts, 1);
    // Readers are not scrambled, so the flash equals the application exactly as sent.
    EXPECT_EQ(device.memory(0xE000, 0x2000), application);
}

} // namespace
