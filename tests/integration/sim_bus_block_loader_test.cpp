// Simulated sirens and isolators: kernel, jump, loader start, numbered blocks and the status byte.
#include "sim_bus_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace simbus;
using sim::bus::BlockLoaderDevice;

// Holds what differs between the two device kinds, so the same steps can run against both: where
// the status, kernel and jump are, and how large the kernel and a firmware block are.
struct BlockKind {
    const char* name;
    int bank;
    std::uint16_t status;
    std::uint16_t kernelAt;
    std::size_t kernelSize;
    std::uint16_t jumpAt;
    std::size_t blockSize;
};

const BlockKind kSiren{"siren", kSirens, 0x00EF, 0x0400, 546, 0x01DC, 128};
// The three jump bytes cover 0x019E to 0x01A0, so the last one falls on the kernel's first
// address. The recorded kernel is still expected unchanged, with the jump recorded apart from it.
const BlockKind kIsolator{"isolator", kIsolators, 0x00FF, 0x01A0, 477, 0x019E, 64};

// The extra text goes straight after the kind, so it must be empty or begin with a comma.
std::string scenarioWith(const BlockKind& k, const std::string& extra) {
    return std::string(R"({"devices": [{"kind": ")") + k.name + "\"" + extra + "}]}";
}

// 0xCC followed by the kernel's address, high byte first: CC 04 00 for the siren and CC 01 A0 for
// the isolator.
Bytes jumpTo(const BlockKind& k) {
    return {0xCC, static_cast<std::uint8_t>(k.kernelAt >> 8), static_cast<std::uint8_t>(k.kernelAt)};
}

// An empty result means that the device did not answer, which is different from an answered status
// of 0x00.
std::optional<std::uint8_t> status(RunningSim& r, const BlockKind& k) {
    auto byte = read(r, k.bank, 0, k.status, 1);
    return byte ? std::optional<std::uint8_t>((*byte)[0]) : std::nullopt;
}

// Kernel, jump when asked, 0xF8 then 0x73: true when both control bytes were answered.
bool startLoader(RunningSim& r, const BlockKind& k, bool jump, std::size_t kernelBytes = 0) {
    // A kernelBytes of 0 stands for the full kernel; any other value sends that many bytes, for a
    // partial one.
    EXPECT_TRUE(
        writeBlock(r, k.bank, 0, k.kernelAt, pattern(kernelBytes ? kernelBytes : k.kernelSize, 7), 128));
    if (jump) {
        EXPECT_TRUE(write(r, k.bank, 0, k.jumpAt, jumpTo(k)));
        EXPECT_EQ(read(r, k.bank, 0, k.jumpAt, 3), jumpTo(k));
    }
    // 0x73 is not sent if 0xF8 went unanswered. True says nothing about the loader running: the
    // control bytes are taken even when it stays down, so callers have to read the status.
    return write(r, k.bank, 0, 0x011D, {0xF8}) && write(r, k.bank, 0, 0x011D, {0x73});
}

TEST(SimBusBlockLoader, SirenAndIsolatorTakeTheirFirmwareBlockByBlock) {
    struct Case {
        const BlockKind& kind;
        const char* loaderRelease;
        bool jump;
    };
    for (const Case& c :
         {Case{kSiren, "0x94", false}, Case{kSiren, "0xA0", false}, Case{kSiren, "0x95", true},
          Case{kIsolator, "0x13", false}, Case{kIsolator, "0x12", true}, Case{kIsolator, "0xF3", false},
          Case{kIsolator, "0xE5", true}}) {
        const BlockKind& k = c.kind;
        SCOPED_TRACE(std::string(k.name) + " " + c.loaderRelease);
        // Two busy polls mean that the status shows 0x10 twice after a block before it changes to
        // 0x12.
        RunningSim r(
            scenarioWith(k, std::string(R"(, "busyPolls": 2, "loaderRelease": ")") + c.loaderRelease + "\""));
        ASSERT_TRUE(stopBus(r));
        ASSERT_EQ(status(r, k), 0x00);
        ASSERT_TRUE(startLoader(r, k, c.jump));
        ASSERT_EQ(status(r, k), 0x10);

        // 128 blocks make 16384 bytes for a siren and 8192 for an isolator.
        const Bytes firmware = pattern(k.blockSize * 128, 17);
        for (int b = 0; b < 128; ++b) {
            const auto at = firmware.begin() + static_cast<std::ptrdiff_t>(k.blockSize) * b;
            // The address carries the block number and not a byte offset: block 0 goes to 0x8000
            // and block 127 to 0x807F, whatever the block size.
            ASSERT_TRUE(write(r, k.bank, 0, static_cast<std::uint16_t>(0x8000 + b),
                              Bytes(at, at + static_cast<std::ptrdiff_t>(k.blockSize))))
                << "block " << b;
            // The last block restarts the device, so there is no accepted status left to poll; the
            // status reads 0x00 again below.
            if (b == 127)
                break;
            // The loader shows the block accepted only after the planned busy reads.
            EXPECT_EQ(status(r, k), 0x10);
            EXPECT_EQ(status(r, k), 0x10);
            EXPECT_EQ(status(r, k), 0x12);
        }
        const BlockLoaderDevice device = sim::bus::blockLoaderDevice(r.sim, k.bank, 0).value();
        EXPECT_EQ(device.record().kernel, pattern(k.kernelSize, 7));
        EXPECT_TRUE(device.record().kernelComplete);
        // Without the jump step the record has to stay empty, so the device must not fill in a
        // jump of its own.
        EXPECT_EQ(device.record().jump, c.jump ? jumpTo(k) : Bytes{});
        EXPECT_EQ(device.record().firmware, firmware);
        EXPECT_EQ(device.record().blocks.size(), 128u);
        EXPECT_EQ(device.record().loaderStarts, 1);
        EXPECT_EQ(device.record().restarts, 1);
        EXPECT_EQ(device.state(), BlockLoaderDevice::State::Idle);
        EXPECT_EQ(status(r, k), 0x00);
    }
}

TEST(SimBusBlockLoader, LoaderStaysDownUnlessKernelJumpAndReleaseAllowIt) {
    struct Case {
        const char* name;
        const BlockKind& kind;
        const char* extra;
        bool jump;
        std::size_t kernelBytes;
    };
    // Each case leaves one obstacle. The siren with release 0x7F gets its jump, so the release
    // alone keeps the loader down, and the partial kernel stops at 400 of 477 bytes.
    const Case cases[] = {
        {"siren loader release below 128", kSiren, R"(, "loaderRelease": "0x7F")", true, 0},
        {"siren release that needs the jump, without it", kSiren, R"(, "loaderRelease": "0x95")", false, 0},
        {"isolator release that needs the jump, without it", kIsolator, R"(, "loaderRelease": "0x12")", false,
         0},
        {"partial kernel", kIsolator, "", false, 400},
        {"planned: never ready", kSiren, R"(, "faults": {"loaderNeverReady": true})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningSim r(scenarioWith(c.kind, c.extra));
        ASSERT_TRUE(stopBus(r));
        EXPECT_TRUE(startLoader(r, c.kind, c.jump, c.kernelBytes)); // the control bytes are still taken
        EXPECT_EQ(status(r, c.kind), 0x00);
        // The block has the right size and number, so it is refused because the loader is not
        // running.
        EXPECT_FALSE(write(r, c.kind.bank, 0, 0x8000, Bytes(c.kind.blockSize, 0)));
    }
}

TEST(SimBusBlockLoader, WrongJumpIsReadBackAsWrittenAndKeepsTheLoaderDown) {
    RunningSim r(scenarioWith(kSiren, R"(, "loaderRelease": "0x95")"));
    ASSERT_TRUE(stopBus(r));
    ASSERT_TRUE(writeBlock(r, kSirens, 0, 0x0400, pattern(546, 7), 128));
    // The kernel is at 0x0400 but this jump leads to 0x01A0. Reading it back gives the same bytes,
    // so a matching read does not prove that the loader can start.
    ASSERT_TRUE(write(r, kSirens, 0, 0x01DC, {0xCC, 0x01, 0xA0}));
    EXPECT_EQ(read(r, kSirens, 0, 0x01DC, 3), (Bytes{0xCC, 0x01, 0xA0}));
    ASSERT_TRUE(write(r, kSirens, 0, 0x011D, {0xF8}));
    ASSERT_TRUE(write(r, kSirens, 0, 0x011D, {0x73}));
    EXPECT_EQ(status(r, kSiren), 0x00);
}

TEST(SimBusBlockLoader, RefusesWhatItsStateDoesNotExpect) {
    {
        SCOPED_TRACE("idle");
        RunningSim r(scenarioWith(kIsolator, ""));
        // The bus has to be stopped before the device takes a control byte. The same byte is
        // accepted once it is.
        EXPECT_FALSE(write(r, kIsolators, 0, 0x011D, {0xF8})) << "bus running";
        ASSERT_TRUE(stopBus(r));
        EXPECT_FALSE(write(r, kIsolators, 0, 0x011D, {0x73})) << "start without 0xF8";
        EXPECT_FALSE(write(r, kIsolators, 0, 0x8000, Bytes(64, 0))) << "block before the loader";
        // The isolator's kernel covers 0x01A0 to 0x037C, so the siren's kernel address lies beyond
        // it.
        EXPECT_FALSE(write(r, kIsolators, 0, 0x0400, Bytes(16, 0))) << "outside the kernel";
    }
    {
        SCOPED_TRACE("loader ready");
        RunningSim r(scenarioWith(kIsolator, ""));
        ASSERT_TRUE(stopBus(r));
        ASSERT_TRUE(startLoader(r, kIsolator, false));
        EXPECT_FALSE(write(r, kIsolators, 0, 0x8000, Bytes(128, 0))) << "block of the sirens' size";
        // Blocks are numbered 0 to 127, so 0x807F is the last address and 0x8080 is one too far.
        EXPECT_FALSE(write(r, kIsolators, 0, 0x8080, Bytes(64, 0))) << "block 128";
        EXPECT_FALSE(read(r, kIsolators, 0, 0x8080, 2)) << "anything but the status";
        ASSERT_TRUE(startBus(r));
        EXPECT_FALSE(write(r, kIsolators, 0, 0x8000, Bytes(64, 0))) << "bus running";
        ASSERT_TRUE(stopBus(r));
        // Starting the bus only blocks the writes. The loader is still ready after the next stop,
        // without a new kernel or start sequence.
        EXPECT_TRUE(write(r, kIsolators, 0, 0x8000, Bytes(64, 0)));
    }
}

TEST(SimBusBlockLoader, PreparationIsTakenOnlyAfterTheArmingByte) {
    RunningSim r(scenarioWith(kIsolator, ""));
    ASSERT_TRUE(stopBus(r));
    // The refused byte leaves no trace: the control record below holds just 0xF8 and 0x45.
    EXPECT_FALSE(write(r, kIsolators, 0, 0x011D, {0x45}));
    EXPECT_TRUE(write(r, kIsolators, 0, 0x011D, {0xF8}));
    EXPECT_TRUE(write(r, kIsolators, 0, 0x011D, {0x45}));
    const auto device = sim::bus::blockLoaderDevice(r.sim, kIsolators, 0).value();
    EXPECT_EQ(device.record().preparations, 1);
    EXPECT_EQ(device.record().control, (Bytes{0xF8, 0x45}));
    // The preparation does not start the loader, so the device stays idle.
    EXPECT_EQ(device.state(), BlockLoaderDevice::State::Idle);
}

TEST(SimBusBlockLoader, AlwaysBusyLoaderNeverShowsABlockAccepted) {
    RunningSim r(scenarioWith(kIsolator, R"(, "busyPolls": "always")"));
    ASSERT_TRUE(stopBus(r));
    ASSERT_TRUE(startLoader(r, kIsolator, true));
    // The write itself is answered; it is the status that never moves on from 0x10.
    ASSERT_TRUE(write(r, kIsolators, 0, 0x8000, Bytes(64, 1)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(status(r, kIsolator), 0x10);
}

TEST(SimBusBlockLoader, PlannedFaultsSilenceBlocksAndStatusReads) {
    {
        SCOPED_TRACE("block write");
        RunningSim r(scenarioWith(kSiren, R"(, "faults": {"blockWrite": 1})"));
        ASSERT_TRUE(stopBus(r));
        ASSERT_TRUE(startLoader(r, kSiren, false));
        // The planned fault uses up one write. The device stays ready, so sending the same block
        // again succeeds and shows as accepted at the first status read.
        EXPECT_FALSE(write(r, kSirens, 0, 0x8000, Bytes(128, 1)));
        EXPECT_TRUE(write(r, kSirens, 0, 0x8000, Bytes(128, 1)));
        EXPECT_EQ(status(r, kSiren), 0x12);
    }
    {
        SCOPED_TRACE("status read");
        RunningSim r(scenarioWith(kSiren, R"(, "faults": {"statusRead": "always"})"));
        ASSERT_TRUE(stopBus(r));
        EXPECT_EQ(status(r, kSiren), 0x00); // before the loader runs, the status answers
        ASSERT_TRUE(startLoader(r, kSiren, false));
        // The control bytes were answered, so the loader start did not fail; the fault silences
        // the status reads from then on.
        EXPECT_FALSE(status(r, kSiren));
    }
}

} // namespace
