// Sirens and bus isolators against the simulated panel: the block loader
// with its status register, in 128-byte frames.
#include "devices_harness.h"

#include "images/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace devices_test;

namespace {

// The block loader as a siren or isolator runs it: idle until 0xF8 and then
// 0x73 arrive at the control register, then ready (0x10); each firmware
// block written to 0x8000 + b is busy for one status read (still 0x10) and
// then accepted (0x12). Other registers are plain memory.
class BlockLoaderDevices : public sim::PlainDeviceBus {
  public:
    // A loader that `neverAccepts` stays busy after every block.
    BlockLoaderDevices(int bank, std::uint32_t statusRegister, bool neverAccepts = false)
        : bank_(bank), statusRegister_(statusRegister), neverAccepts_(neverAccepts) {}

    std::optional<Bytes> read(int bank, std::uint8_t page, std::uint32_t address,
                              std::size_t length) override {
        std::lock_guard lock(mutex_);
        auto unit = units_.find(page);
        if (bank == bank_ && address == statusRegister_ && length == 1 && unit != units_.end() &&
            unit->second.ready) {
            if (unit->second.busyReads > 0) {
                --unit->second.busyReads;
                return Bytes{0x10};
            }
            return Bytes{unit->second.accepted ? std::uint8_t{0x12} : std::uint8_t{0x10}};
        }
        return PlainDeviceBus::read(bank, page, address, length);
    }

    bool write(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) override {
        std::lock_guard lock(mutex_);
        if (bank == bank_ && hasDevice(bank, page)) {
            Unit& unit = units_[page];
            if (address == 0x011D && data == Bytes{0xF8})
                unit.armed = true;
            else if (address == 0x011D && data == Bytes{0x73} && unit.armed)
                unit.ready = true;
            else if (unit.ready && address >= 0x8000 && address < 0x8080) {
                unit.blocks[static_cast<int>(address - 0x8000)] = data;
                unit.busyReads = 1;
                unit.accepted = !neverAccepts_;
                return true;
            }
        }
        return PlainDeviceBus::write(bank, page, address, data);
    }

    // The blocks a unit accepted, joined in block order.
    Bytes firmware(int page) const {
        std::lock_guard lock(mutex_);
        Bytes joined;
        const auto unit = units_.find(static_cast<std::uint8_t>(page));
        if (unit != units_.end())
            for (const auto& [number, block] : unit->second.blocks)
                joined.insert(joined.end(), block.begin(), block.end());
        return joined;
    }

  private:
    struct Unit {
        bool armed = false;
        bool ready = false;
        bool accepted = false;
        int busyReads = 0;
        std::map<int, Bytes> blocks;
    };
    int bank_;
    std::uint32_t statusRegister_;
    bool neverAccepts_;
    mutable std::mutex mutex_;
    std::map<std::uint8_t, Unit> units_;
};

BlockLoaderDevices& loaderOf(const UpdateRun& run) {
    return static_cast<BlockLoaderDevices&>(*run.deviceBus());
}

Device blockDevice(int bank, int page, std::uint32_t statusRegister, int status, int release) {
    return {bank, page, {{statusRegister, hex({status})}, {0x8080, hex({release, 0})}}};
}

const std::string found = "Found panel Tessora 100 terminali\n";

std::vector<std::size_t> frameSizesOfWritesAt(const UpdateRun& run, int bank, int page, std::uint32_t first,
                                              std::uint32_t end) {
    std::vector<std::size_t> sizes;
    for (const auto& w : run.writesTo(bank, page))
        if (w.address >= first && w.address < end)
            sizes.push_back(w.data.size());
    return sizes;
}

Installation sirenInstallation() {
    Installation inst;
    inst.layout = {{"sirensConfigured", {0, 1, 2, 3}}, {"sirensLost", {}}};
    inst.devices = {
        blockDevice(sirenBank, 0, 0x00EF, 0x00, 0x80), blockDevice(sirenBank, 1, 0x00EF, 0x00, 0x50),
        blockDevice(sirenBank, 2, 0x00EF, 0xFF, 0x80), blockDevice(sirenBank, 3, 0x00EF, 0x00, 0xA0)};
    inst.makeDeviceBus = [] { return std::make_shared<BlockLoaderDevices>(sirenBank, 0x00EF); };
    return inst;
}

} // namespace

TEST(SirenUpdate, BlockLoaderWithStatusPolling) {
    const UpdateRun run(sirenInstallation(), PeripheralKinds::sirens, {}, {{message(170)}, {message(90)}});

    EXPECT_EQ(run.sink().logText(), found + message(162, 1) + message(162, 4) + message(24));
    EXPECT_EQ(run.boxTexts(), (std::vector<std::string>{message(170), message(90)}));
    const Bytes firmware(SirenImage.begin(), SirenImage.begin() + 128 * 128);
    EXPECT_TRUE(loaderOf(run).firmware(0) == firmware);
    EXPECT_TRUE(loaderOf(run).firmware(3) == firmware);
    EXPECT_TRUE(loaderOf(run).firmware(1).empty()) << "a loader release below 128 is not upgradable";
    EXPECT_TRUE(run.writesTo(sirenBank, 2).empty()) << "a siren that is not idle is passed over";

    EXPECT_EQ(run.memory(sirenBank, 0, 0x0400, 546), Bytes(SirenKernel.begin(), SirenKernel.end()));
    EXPECT_EQ(frameSizesOfWritesAt(run, sirenBank, 0, 0x0400, 0x0400 + 546),
              (std::vector<std::size_t>{128, 128, 128, 128, 34}))
        << "128-byte frames";
    EXPECT_EQ(run.memory(sirenBank, 0, 0x01DC, 3), hex({0xCC, 0x04, 0x00})) << "kernel jump";
    EXPECT_TRUE(frameSizesOfWritesAt(run, sirenBank, 3, 0x01DC, 0x01DF).empty())
        << "release 0xA0 jumps by itself";
    EXPECT_EQ(run.counters().busStarts, 1);
}

TEST(SirenUpdate, Ends) {
    Installation stuck = sirenInstallation();
    stuck.makeDeviceBus = [] { return std::make_shared<BlockLoaderDevices>(sirenBank, 0x00EF, true); };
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
    const Case cases[] = {
        {"no siren layout before release 3.0: box 161, START still sent",
         release20,
         {},
         {message(161)},
         found,
         0},
        {"the status cannot be read during the blocks: box 87 and no further siren",
         sirenInstallation(),
         {{readFrom(sirenBank, 0, 0x00EF), 5}},
         {message(87), message(90)},
         found + message(162, 1) + message(24),
         4},
        {"a siren that never accepts its block does not hold the procedure for good: box 87",
         stuck,
         {},
         {message(87), message(90)},
         found + message(162, 1) + message(24),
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
        EXPECT_EQ(run.counters().busStarts, 1);
    }
}

TEST(IsolatorUpdate, EveryIdleIsolatorThatAnswersWithTheBusRestartedBetween) {
    Installation inst;
    inst.withIsolators = false;
    for (int page = 0; page < 15; ++page)
        inst.devices.push_back(
            blockDevice(isolatorBank, page, 0x00FF, page < 2 ? 0x00 : 0xFF, page == 0 ? 0x13 : 0x05));
    inst.makeDeviceBus = [] { return std::make_shared<BlockLoaderDevices>(isolatorBank, 0x00FF); };
    const UpdateRun run(inst, PeripheralKinds::isolators, {}, {{message(90)}});

    std::string log = found + message(184, 1) + message(166, 1) + message(184, 2) + message(166, 2);
    for (int number = 3; number <= 15; ++number)
        log += message(184, number);
    EXPECT_EQ(run.sink().logText(), log + message(24));
    const Bytes firmware(IsolatorImage.begin(), IsolatorImage.begin() + 128 * 64);
    EXPECT_TRUE(loaderOf(run).firmware(0) == firmware);
    EXPECT_TRUE(loaderOf(run).firmware(1) == firmware);
    EXPECT_EQ(run.memory(isolatorBank, 0, 0x01A0, 477), Bytes(IsolatorKernel.begin(), IsolatorKernel.end()));
    EXPECT_TRUE(frameSizesOfWritesAt(run, isolatorBank, 0, 0x019E, 0x01A0).empty())
        << "release 0x13 jumps itself";
    EXPECT_EQ(run.memory(isolatorBank, 1, 0x019E, 3), hex({0xCC, 0x01, 0xA0}));
    for (int page = 2; page < 15; ++page)
        EXPECT_TRUE(run.writesTo(isolatorBank, page).empty()) << "isolator " << page + 1 << " is not idle";
    EXPECT_EQ(run.counters().busStarts, 3) << "after each isolator and at the end";
    EXPECT_EQ(run.counters().busStops, 12) << "at the start and after each isolator";
}
