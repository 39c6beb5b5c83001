// Sirens and bus isolators against the simulated panel: the block loader
// with its status register, in 128-byte frames.
#include "devices_harness.h"

#include "images/catalogue.h"

#include <gtest/gtest.h>

using namespace devices_test;

namespace {

// A siren or isolator whose loader shows each block busy for `busyPolls`
// status reads (one, unless told) before it shows it accepted.
Device blockDevice(const char* kind, int bank, int page, int status, int release,
                   const std::string& busyPolls = "1") {
    // The last field is a piece of JSON that is added to the device's description. busyPolls goes
    // in as it stands, so it can be a number or, with its own quotes, the word "always". The
    // fourth field, which carries the identity of a reader, stays empty for these devices.
    return {kind,
            bank,
            page,
            {},
            R"("status": )" + std::to_string(status) + R"(, "loaderRelease": )" + std::to_string(release) +
                R"(, "busyPolls": )" + busyPolls};
}

// First line of the expected log in every case.
const std::string found = "Found panel Tessora 100 terminali\n";

// Sizes in the order written. A frame belongs to the range by its start address alone, and `end`
// itself is outside, so neighbouring ranges can be checked without counting a frame twice.
std::vector<std::size_t> frameSizesOfWritesAt(const UpdateRun& run, int bank, int page, std::uint32_t first,
                                              std::uint32_t end) {
    std::vector<std::size_t> sizes;
    for (const auto& w : run.writesTo(bank, page))
        if (w.address >= first && w.address < end)
            sizes.push_back(w.data.size());
    return sizes;
}

// One siren for each path: page 0 is idle and upgradable, page 1 has a loader release below 0x80,
// page 2 has a status other than 0, and page 3 has the release that needs no kernel jump. Pages
// count from 0 while messages and logs count from 1, so page 3 is siren 4.
Installation sirenInstallation() {
    Installation inst;
    inst.layout = {{"sirensConfigured", {0, 1, 2, 3}}, {"sirensLost", {}}};
    inst.devices = {
        blockDevice("siren", sirenBank, 0, 0x00, 0x80), blockDevice("siren", sirenBank, 1, 0x00, 0x50),
        blockDevice("siren", sirenBank, 2, 0xFF, 0x80), blockDevice("siren", sirenBank, 3, 0x00, 0xA0)};
    return inst;
}

// Numbers 0 to 127, once each and in order. Comparing a record with this list fails on a block
// that was left out, repeated or sent out of turn.
std::vector<int> allBlocks() {
    std::vector<int> blocks(128);
    for (int b = 0; b < 128; ++b)
        blocks[static_cast<std::size_t>(b)] = b;
    return blocks;
}

} // namespace

TEST(SirenUpdate, BlockLoaderWithStatusPolling) {
    // Constructing the run carries out the whole update; the lines after it only look at what it
    // left behind.
    const UpdateRun run(sirenInstallation(), PeripheralKinds::sirens, {}, {{message(170)}});

    // Siren 2 cannot take the firmware and siren 3 is not idle: no success is reported.
    EXPECT_EQ(run.sink().logText(), found + message(162, 1) + message(162, 4) + "Sirens not updated: 2, 3\n");
    EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{message(170)}));
    // 128 blocks of 128 bytes, 16384 in all.
    const Bytes firmware(SirenImage.begin(), SirenImage.begin() + 128 * 128);
    for (const int page : std::array{0, 3}) {
        const sim::bus::BlockRecord record = run.blockLoader(sirenBank, page).record();
        // Compared inside EXPECT_TRUE, so a failure names the siren without printing two vectors
        // of 16384 bytes.
        EXPECT_TRUE(record.firmware == firmware) << "siren " << page + 1;
        EXPECT_EQ(record.blocks, allBlocks()) << "siren " << page + 1;
        EXPECT_EQ(record.restarts, 1) << "siren " << page + 1;
    }
    EXPECT_TRUE(run.blockLoader(sirenBank, 1).record().blocks.empty())
        << "a loader release below 128 is not upgradable";
    EXPECT_TRUE(run.writesTo(sirenBank, 2).empty()) << "a siren that is not idle is passed over";

    // 546 bytes are four full frames of 128 and a last one of 34, as the sizes below expect.
    EXPECT_EQ(run.memory(sirenBank, 0, 0x0400, 546), Bytes(SirenKernel.begin(), SirenKernel.end()));
    EXPECT_EQ(frameSizesOfWritesAt(run, sirenBank, 0, 0x0400, 0x0400 + 546),
              (std::vector<std::size_t>{128, 128, 128, 128, 34}))
        << "128-byte frames";
    // The last two bytes are the address at which the kernel was written, 0x0400, high byte first.
    EXPECT_EQ(run.memory(sirenBank, 0, 0x01DC, 3), hex({0xCC, 0x04, 0x00})) << "kernel jump";
    // The range covers just the three bytes of the jump, 0x01DC to 0x01DE.
    EXPECT_TRUE(frameSizesOfWritesAt(run, sirenBank, 3, 0x01DC, 0x01DF).empty())
        << "release 0xA0 jumps by itself";
    EXPECT_EQ(run.counters().busStarts, 1);
}

TEST(SirenUpdate, Ends) {
    Installation stuck = sirenInstallation();
    // The first siren stays busy at every status read, so only a limit in the procedure itself can
    // end the wait.
    stuck.devices[0] = blockDevice("siren", sirenBank, 0, 0x00, 0x80, R"("always")");
    // Both changes are needed for this case: the old release and a layout without any siren lists.
    Installation release20 = sirenInstallation();
    release20.release = "2.0";
    release20.layout = {};
    struct Case {
        const char* name;
        Installation installation;
        std::vector<FrameFault> faults;
        std::vector<std::string> boxes;
        std::string log;
        int busStops;
    };
    // Two kinds of failure differ in how far they reach. When the status is lost or never changes,
    // the procedure stops at siren 1 and names all four. When a block write fails, it goes on, so
    // siren 4 is updated and only 1, 2 and 3 are named, 2 and 3 for the reasons set up in
    // sirenInstallation.
    const Case cases[] = {
        {"no siren layout before release 3.0: box 161, START still sent",
         release20,
         {},
         {message(161)},
         found,
         0},
        {"the status cannot be read during the blocks: box 87, no further siren, all named",
         sirenInstallation(),
         {{readFrom(sirenBank, 0, 0x00EF), 5}},
         {message(87)},
         found + message(162, 1) + "Sirens not updated: 1, 2, 3, 4\n",
         4},
        {"a siren that never accepts its block does not hold the procedure for good: box 87",
         stuck,
         {},
         {message(87)},
         found + message(162, 1) + "Sirens not updated: 1, 2, 3, 4\n",
         4},
        {"a block write that fails: box 85, the other sirens still updated, siren 1 named",
         sirenInstallation(),
         {{writeTo(sirenBank, 0, 0x8000 + 5)}},
         {message(85), message(170)},
         found + message(162, 1) + message(162, 4) + "Sirens not updated: 1, 2, 3\n",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> boxes;
        for (const std::string& text : c.boxes)
            boxes.push_back({text});
        const UpdateRun run(c.installation, PeripheralKinds::sirens, c.faults, boxes);
        EXPECT_EQ(run.boxTexts(), c.boxes);
        EXPECT_EQ(run.sink().logText(), c.log);
        EXPECT_EQ(run.counters().busStops, c.busStops);
        // The same for every row: however the update ends, the bus is started once.
        EXPECT_EQ(run.counters().busStarts, 1);
    }
}

TEST(IsolatorUpdate, EveryIdleIsolatorThatAnswersWithTheBusRestartedBetween) {
    Installation inst;
    // The isolators are described one by one below instead, each with its own status and release.
    inst.withIsolators = false;
    // Only pages 0 and 1 are idle. Their releases differ so that both ways of starting the kernel
    // are run: 0x13 without a jump, 0x05 with one.
    for (int page = 0; page < 15; ++page)
        inst.devices.push_back(
            blockDevice("isolator", isolatorBank, page, page < 2 ? 0x00 : 0xFF, page == 0 ? 0x13 : 0x05));
    const UpdateRun run(inst, PeripheralKinds::isolators, {}, {{message(90)}});

    // Message 184 appears for each of the 15 isolators, and 166 only for the two that are updated.
    std::string log = found + message(184, 1) + message(166, 1) + message(184, 2) + message(166, 2);
    for (int number = 3; number <= 15; ++number)
        log += message(184, number);
    EXPECT_EQ(run.sink().logText(), log + message(24));
    // Isolator blocks are 64 bytes, half the size of a siren's, so 128 of them make 8192 bytes.
    const Bytes firmware(IsolatorImage.begin(), IsolatorImage.begin() + 128 * 64);
    for (const int page : std::array{0, 1}) {
        const sim::bus::BlockRecord record = run.blockLoader(isolatorBank, page).record();
        EXPECT_TRUE(record.firmware == firmware) << "isolator " << page + 1;
        EXPECT_EQ(record.blocks, allBlocks()) << "isolator " << page + 1;
        EXPECT_EQ(record.restarts, 1) << "isolator " << page + 1;
    }
    EXPECT_EQ(run.memory(isolatorBank, 0, 0x01A0, 477), Bytes(IsolatorKernel.begin(), IsolatorKernel.end()));
    // The range stops before 0x01A0, where the kernel begins; a wider one would count the kernel's
    // first frame as a jump.
    EXPECT_TRUE(frameSizesOfWritesAt(run, isolatorBank, 0, 0x019E, 0x01A0).empty())
        << "release 0x13 jumps itself";
    EXPECT_EQ(run.memory(isolatorBank, 1, 0x019E, 3), hex({0xCC, 0x01, 0xA0}));
    for (int page = 2; page < 15; ++page)
        EXPECT_TRUE(run.writesTo(isolatorBank, page).empty()) << "isolator " << page + 1 << " is not idle";
    EXPECT_EQ(run.counters().busStarts, 3) << "after each isolator and at the end";
    // Three stops at four STOP commands each, the number a siren update shows for its single stop.
    EXPECT_EQ(run.counters().busStops, 12) << "at the start and after each isolator";
}

TEST(IsolatorUpdate, UnitsNotUpdatedAreNamedAndNoSuccessIsReported) {
    Installation inst;
    inst.withIsolators = false;
    // All with release 0x05 here, so the rows below differ only by their faults.
    for (int page = 0; page < 15; ++page)
        inst.devices.push_back(blockDevice("isolator", isolatorBank, page, page < 2 ? 0x00 : 0xFF, 0x05));
    // Isolators 3 to 15 are searched for but not idle, so each leaves just its search line.
    std::string searchedRest;
    for (int number = 3; number <= 15; ++number)
        searchedRest += message(184, number);
    const std::string bothUpdating =
        found + message(184, 1) + message(166, 1) + message(184, 2) + message(166, 2);
    struct Case {
        const char* name;
        std::vector<FrameFault> faults;
        std::vector<std::string> boxes;
        std::string log;
        int busStarts; // START commands the panel carried out
    };
    // A failure while the blocks are sent costs only that isolator: the other is still updated,
    // the search runs to 15, and the bus is started three times as in a good run. A failed kernel
    // write or a refused START ends the procedure at isolator 1. Message 24, the success line, is
    // missing from every log.
    const Case cases[] = {
        {"a block write fails: box 85, the bus is restarted, isolator 1 named",
         {{writeTo(isolatorBank, 0, 0x8000 + 5)}},
         {message(85)},
         bothUpdating + searchedRest + "Isolators not updated: 1\n",
         3},
        {"the status is lost during the blocks: box 87, isolator 2 named",
         {{readFrom(isolatorBank, 1, 0x00FF), 6}},
         {message(87)},
         bothUpdating + searchedRest + "Isolators not updated: 2\n",
         3},
        {"the kernel cannot be written: box 85 ends the procedure with START, isolator 1 named",
         {{writeTo(isolatorBank, 0, 0x01A0)}},
         {message(85)},
         found + message(184, 1) + "Isolators not updated: 1\n",
         1},
        {"START refused between isolators: box 89 once, the procedure ends there",
         {{panelCommand(0x4008)}},
         {message(89)},
         found + message(184, 1) + message(166, 1),
         10}, // the panel carries out every attempt; only its answers are wrong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> boxes;
        for (const std::string& text : c.boxes)
            boxes.push_back({text});
        // A new run for each row from the same installation, so no fault carries over to the next.
        const UpdateRun run(inst, PeripheralKinds::isolators, c.faults, boxes);
        EXPECT_EQ(run.boxTexts(), c.boxes);
        EXPECT_EQ(run.sink().logText(), c.log);
        EXPECT_EQ(run.counters().busStarts, c.busStarts);
    }
}
