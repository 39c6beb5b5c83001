// Reader updates against the simulated panel: what the readers received,
// byte for byte, and what the log and the message boxes said.
#include "devices_harness.h"

#include "images/brand_table.h"
#include "images/catalogue.h"
#include "images/device_secrets.h"

#include <gtest/gtest.h>

using namespace devices_test;

namespace {

// The first 16 bytes are the identity that has to survive the update. The six after them differ
// from identityOldBoot in the last two: 0xA5 0xA5 here, 0x00 0x00 there. The test expects loader
// command 0x70 for this reader and 0x05 for the other one.
const Bytes identityNewBoot = [] {
    Bytes b = ascii("RD00000000000001");
    const Bytes tail = hex({'1', '.', '0', 0, 0xA5, 0xA5});
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}();
// The sixteenth character differs from the other reader's, so an update that mixed up the two
// identities would show in the memory comparison.
const Bytes identityOldBoot = [] {
    Bytes b = ascii("RD00000000000002");
    const Bytes tail = hex({'1', '.', '0', 0, 0x00, 0x00});
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}();

// Two readers to update (new and old boot loader), a radio unit and a lost reader.
Installation readerInstallation() {
    Installation inst;
    // Page 3 is configured and active as well as lost. The test relies on the lost list winning:
    // no write may reach that reader and no log line names it.
    inst.layout = {{"readersConfigured", {0, 1, 2, 3}},
                   {"readersActive", {0, 1, 2, 3}},
                   {"readersLost", {3}},
                   {"readersExcluded", {}}};
    inst.devices = {
        {"reader", readerBank, 0, identityNewBoot},
        {"reader", readerBank, 1, identityOldBoot, R"("boot": "old")"},
        {"transceiver", readerBank, 2},
        {"reader", readerBank, 3, identityOldBoot, R"("boot": "old")"},
    };
    return inst;
}

struct Write {
    std::uint32_t address;
    std::size_t length;
    bool operator==(const Write&) const = default;
};

// Keeps address and length and drops the data, so that a whole update can be compared with one
// expected list in which the order counts. The contents are checked separately.
std::vector<Write> writeSequence(const UpdateRun& run, int bank, int page) {
    std::vector<Write> sequence;
    for (const auto& w : run.writesTo(bank, page))
        sequence.push_back({w.address, w.data.size()});
    return sequence;
}

// The loader protocol as the flush reader's device sees it: the command
// four times, 21 kernel blocks of 50 bytes, autoexecution, the application
// in 66-byte frames, RESET.
std::vector<Write> readerLoaderSequence() {
    std::vector<Write> sequence(4, Write{0x0404, 1});
    // 0x2C1A - 0x2800 is 0x41A, or 1050 bytes, exactly 21 blocks of 50, so no kernel block is cut
    // short.
    for (std::uint32_t a = 0x2800; a < 0x2C1A; a += 50)
        sequence.push_back({a, 50});
    sequence.push_back({0x0000, 1});
    // The 8192 bytes do not divide by 66: 124 full frames cover 8184 of them and the last frame,
    // at 0xFFF8, carries the other 8.
    for (std::uint32_t a = 0xE000; a < 0x10000; a += 66)
        sequence.push_back({a, std::min<std::size_t>(66, 0x10000 - a)});
    sequence.push_back({0x000A, 1});
    return sequence;
}

void expectReaderUpdated(const UpdateRun& run, int page, const BrandImages& images,
                         const FirmwareImage& kernel, const Bytes& identity, std::uint8_t command) {
    SCOPED_TRACE("reader " + std::to_string(page + 1));
    EXPECT_EQ(writeSequence(run, readerBank, page), readerLoaderSequence());
    const auto writes = run.writesTo(readerBank, page);
    // A failure here leaves this helper before front() and back() touch an empty list; the calling
    // test goes on with its next check.
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front().data, Bytes{command});
    EXPECT_EQ(run.kernelLoader(readerBank, page).record().kernel,
              Bytes(kernel.begin() + 0x2800, kernel.begin() + 0x2C1A));
    // Index 25 comes after the four commands and the 21 kernel blocks. The expected value is the
    // image byte just past the blocks, whose range ends before 0x2C1A.
    EXPECT_EQ(writes[4 + 21].data, Bytes{kernel[0x2C1A]}) << "autoexecution byte";
    // This byte comes from the kernel image, although 0xE000 is also where the application starts.
    EXPECT_EQ(writes.back().data, Bytes{kernel[0xE000]}) << "RESET byte";
    const Bytes expected = expectedApplication(imageForBrand(images, 1), 0xE000, 0x2000,
                                               Bytes(identity.begin(), identity.begin() + 16),
                                               device_secrets::flashIdFamilyA, false);
    EXPECT_EQ(run.memory(readerBank, page, 0xE000, 0x2000), expected);
    // 0xFEC0 lies inside the range 0xE000 to 0xFFFF that the application frames have just
    // rewritten, so the identity is there afterwards because the update put it back.
    expectKept(run, readerBank, page, 0xFEC0, Bytes(identity.begin(), identity.begin() + 16),
               device_secrets::flashIdFamilyA);
}

void expectUntouched(const UpdateRun& run, int bank, int page) {
    EXPECT_TRUE(run.writesTo(bank, page).empty()) << "device " << page + 1 << " was written";
}

const std::string foundPanel = "Found panel Tessora 100 terminali\n";

} // namespace

TEST(ReaderUpdate, UpdatesEachSelectedReaderWithItsOwnIdentityAndBootImage) {
    struct Kind {
        const char* name;
        const PeripheralSpec& spec;
        const BrandImages& newBoot;
        const BrandImages& oldBoot;
        const FirmwareImage& kernel;
    };
    const Kind kinds[] = {
        {"flush reader", PeripheralKinds::flushReader, FlushReaderNewBoot, FlushReaderOldBoot,
         FlushReaderKernel},
        {"wall reader", PeripheralKinds::wallReader, WallReaderNewBoot, WallReaderOldBoot, WallReaderKernel},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The whole update runs inside this constructor; the lines below read what it recorded.
        // The two entries at the end are the message boxes it will meet.
        const UpdateRun run(readerInstallation(), kind.spec, {}, {{message(80)}, {message(90)}});

        // The log counts devices from 1, so pages 0 and 1 appear in message 10 as 1 and 2, and the
        // radio unit on page 2 appears in message 9 as 3.
        EXPECT_EQ(run.sink().logText(),
                  foundPanel + message(203) + message(10, 1) + message(10, 2) + message(9, 3) + message(24));
        EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{message(80), message(90)})) << "box 80 once";
        expectReaderUpdated(run, 0, kind.newBoot, kind.kernel, identityNewBoot, 0x70);
        expectReaderUpdated(run, 1, kind.oldBoot, kind.kernel, identityOldBoot, 0x05);
        EXPECT_EQ(writeSequence(run, readerBank, 2).size(), 0u) << "the radio unit is only read";
        expectUntouched(run, readerBank, 3);
        // The installation lists no isolators, yet each of the 15 pages must have been prepared
        // once for the whole run, not once per reader.
        for (int page = 0; page < 15; ++page)
            EXPECT_EQ(run.blockLoader(isolatorBank, page).record().preparations, 1)
                << "isolator " << page + 1 << " made ready with 0xF8 and 0x45";
        EXPECT_EQ(run.counters().busStops, 4);
        EXPECT_EQ(run.counters().busStarts, 1);
        EXPECT_EQ(run.sink().beginCount(), 1);
        EXPECT_EQ(run.sink().endCount(), 1);
        // The gauge follows the kernel blocks: 50, 100, ... up to the kernel's length.
        const auto& gauge = run.sink().gaugeValues();
        // 1050 is 21 blocks of 50, so finding it shows that the gauge got to the end of the
        // kernel.
        EXPECT_NE(std::find(gauge.begin(), gauge.end(), 1050), gauge.end());
    }
}
