// The simulated bus devices take a whole update the way their loaders do and keep what they received.
#include "sim_bus_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace simbus;
using sim::bus::KernelLoaderDevice;

// Runs whole firmware updates against simulated bus devices, then checks their records, their
// flash and their answers. A LoaderKind row supplies bank, page, registers and address ranges, and
// update() turns it and two images into the sequence of writes. The tests stop the bus before
// calling update(), because the loaders ignore commands on a running bus. Images go out as the
// host sends them; for scrambled kinds the expected flash is that image passed through
// imageScramble, so a test that wants a given byte in flash must send its inverse.
struct LoaderKind {
    const char* name;
    const char* device; // the scenario's device entry
    int bank;
    std::uint8_t page;
    std::uint8_t command;
    std::uint16_t commandRegister;
    std::uint16_t kernelFirst, kernelLast;
    std::uint16_t applicationFirst;
    std::uint32_t applicationLast;
    std::uint32_t flashOffset; // where application address 0 lands in the device's flash
    bool scrambled;
};

// Ranges are inclusive, so a size is last - first + 1: 0x2800 to 0x2C19 is 0x41A = 1050 bytes, or
// 21 kernel blocks of 50. The order of the rows matters, since another test takes the old-boot
// reader as index 1.
const LoaderKind kLoaderKinds[] = {
    {"new-boot reader", R"({"kind": "reader", "page": 3})", kReaders, 3, 0x70, 0x0404, 0x2800, 0x2C19, 0xE000,
     0xFFFF, 0, false},
    {"old-boot reader", R"({"kind": "reader", "boot": "old"})", kReaders, 0, 0x05, 0x0404, 0x2800, 0x2C19,
     0xE000, 0xFFFF, 0, false},
    {"transceiver", R"({"kind": "transceiver", "page": 29})", kReaders, 29, 0x05, 0x0404, 0x0400, 0x0A0D,
     0x4000, 0xFFFF, 0, true},
    {"Brisko keypad", R"({"kind": "keypad", "keypadKind": "brisko", "page": 1})", kKeypads, 1, 0x6F, 0x0454,
     0x0400, 0x0A0D, 0x4000, 0xFFFF, 0, true},
    {"old-boot TOLM keypad", R"({"kind": "keypad", "boot": "old", "page": 14})", kKeypads, 14, 0x05, 0x0454,
     0x0400, 0x0A0D, 0x4800, 0xFFFF, 0, true},
    {"expander", R"({"kind": "expander", "page": 39})", kExpanders, 39, 0x05, 0x0404, 0x2800, 0x2E0D, 0xE000,
     0xFFFF, 0, false},
    {"GSM, current hardware, second image", R"({"kind": "gsm"})", kGsm, 0, 0x22, 0x040E, 0x0400, 0x0C01,
     0x0000, 0xFFFF, 0x4000, true},
    {"GSM, current hardware, first image", R"({"kind": "gsm", "release": "2.05", "boot": "old"})", kGsm, 0,
     0x05, 0x040E, 0x0400, 0x0C01, 0x0000, 0xFFFF, 0x4000, true},
    {"GSM, old hardware", R"({"kind": "gsm", "release": "1.11"})", kGsm, 0, 0x05, 0x040E, 0x0400, 0x0C01,
     0x4800, 0xFFFF, 0, true},
    {"power card", R"({"kind": "powerCard"})", kPowerCard, 0, 0x05, 0x0404, 0x2400, 0x2A0D, 0xE000, 0xFFFF, 0,
     false},
};

// Makes the given JSON object the only device of the scenario, so the text must be one complete
// object.
std::string scenarioWith(const std::string& device) {
    return R"({"devices": [)" + device + "]}";
}

// Loader command four times, the kernel in 50-byte blocks, autoexecution,
// the application in 66-byte frames and RESET, as an update sends them.
void update(RunningSim& r, const LoaderKind& c, const Bytes& kernel, const Bytes& application) {
    // The loader accepts repeats until the first kernel block arrives and records each one, hence
    // the four equal entries the record is checked for.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(write(r, c.bank, c.page, c.commandRegister, {c.command})) << "command " << i;
    // The kernel must be complete before autoexecution; a loader started on a partial kernel hangs
    // and takes no application frame.
    EXPECT_TRUE(writeBlock(r, c.bank, c.page, c.kernelFirst, kernel, 50));
    // For the current GSM hardware 0x0000 is also the first application address, so this write has
    // to come before the application, while the loader still waits for its kernel.
    EXPECT_TRUE(write(r, c.bank, c.page, 0x0000, {0xFF}));
    // The range need not divide by 66. For 0xE000 to 0xFFFF, 8192 bytes make 124 full frames and a
    // last one of 8 bytes.
    EXPECT_TRUE(writeBlock(r, c.bank, c.page, c.applicationFirst, application, 66));
    // RESET comes last because it ends programming and brings the device back to its application.
    EXPECT_TRUE(write(r, c.bank, c.page, 0x000A, {0xFF}));
}

// Each kind gets its own simulator, so its record starts empty and a count such as one reset
// belongs to this update alone.
TEST(SimBusLoader, EveryKindTakesAWholeUpdateAndKeepsWhatItReceived) {
    for (const LoaderKind& c : kLoaderKinds) {
        SCOPED_TRACE(c.name);
        RunningSim r(scenarioWith(c.device));
        // Different seeds keep kernel and application bytes apart, so data filed under the wrong
        // image would not compare equal.
        const Bytes kernel = pattern(c.kernelLast - c.kernelFirst + 1u, 11);
        const Bytes application = pattern(c.applicationLast - c.applicationFirst + 1u, 29);
        ASSERT_TRUE(stopBus(r));
        update(r, c, kernel, application);
        ASSERT_TRUE(startBus(r));

        const KernelLoaderDevice device = loaderDevice(r, c.bank, c.page);
        const sim::bus::LoaderRecord& got = device.record();
        EXPECT_EQ(got.loaderCommands, std::vector<std::uint8_t>(4, c.command));
        EXPECT_EQ(got.kernel, kernel);
        EXPECT_TRUE(got.kernelComplete);
        EXPECT_EQ(got.autoexecutionByte, 0xFF);
        // The record keeps the application as it was sent, before any descrambling; the flash
        // comparison further down covers the decoded form.
        EXPECT_EQ(got.application, application);
        EXPECT_TRUE(got.applicationComplete);
        EXPECT_EQ(got.resets, 1);
        EXPECT_EQ(got.resetByte, 0xFF);
        EXPECT_EQ(device.state(), KernelLoaderDevice::State::Application);

        // The flash holds the image as the device decodes it.
        Bytes flash = application;
        // The permutation works byte by byte, so it changes values but neither positions nor the
        // length.
        if (c.scrambled)
            for (std::uint8_t& b : flash)
                b = device_secrets::imageScramble(b);
        // For the current GSM hardware, application address 0x0000 is looked up at 0x4000 in
        // flash, while the other rows have offset 0 and use the same address for both.
        EXPECT_EQ(device.memory(c.applicationFirst + c.flashOffset, flash.size()), flash);
        // The ID code places are image offsets: for the current GSM hardware 0x4000 past the block address.
        Bytes idCode;
        // Turns an image offset back into an index of the sent data: 0x4000 is subtracted for the
        // current GSM hardware, 0xE000 for a reader. The arithmetic is unsigned, so a place below
        // that start would wrap to a huge index.
        for (std::uint16_t place : sim::bus::kIdCodePlaces)
            idCode.push_back(flash[place - c.flashOffset - c.applicationFirst]);
        EXPECT_EQ(device.flashIdCode(), idCode);
    }
}

// The reader must answer from the image it was given, so the release changes from 1.0 to 2.1 while
// the identity, copied into the new image, stays the same.
TEST(SimBusLoader, NewFirmwareAnswersWithTheIdentityAndReleaseItCarries) {
    RunningSim r(scenarioWith(R"({"kind": "reader", "boot": "old", "release": "1.0"})"));
    const LoaderKind& c = kLoaderKinds[1];
    // The 22 bytes are 16 of identity followed by 6 of release text. value() throws if the device
    // stays silent, which ends the test here.
    const Bytes before = read(r, kReaders, 0, 0xFEC0, 22).value();
    EXPECT_EQ(Bytes(before.begin() + 16, before.end()), (Bytes{'1', '.', '0', 0, 0xFF, 0xFF}));

    // The application starts at 0xE000, so the identity block at 0xFEC0 has index 0x1EC0 and the
    // release follows 16 bytes later, at 0x1ED0.
    Bytes application = pattern(0x2000, 5);
    const Bytes release{'2', '.', '1', 0};
    std::copy(release.begin(), release.end(), application.begin() + 0x1EC0 + 16);
    std::copy(before.begin(), before.begin() + 16, application.begin() + 0x1EC0);
    ASSERT_TRUE(stopBus(r));
    update(r, c, pattern(0x41A, 1), application);
    // The bus is still stopped here; after RESET the application answers reads all the same.
    const Bytes after = read(r, kReaders, 0, 0xFEC0, 22).value();
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 16), Bytes(before.begin(), before.begin() + 16));
    // Only the four bytes placed in the image are compared; the two after them come from the
    // pattern.
    EXPECT_EQ(Bytes(after.begin() + 16, after.begin() + 20), release);
    // The boot loader is not part of the application: it still answers its old command.
    ASSERT_TRUE(write(r, kReaders, 0, 0x0404, {0x05}));
}

// The device permutes each received byte before storing it, so identity and ID code are sent
// through the inverse and must come out plain.
TEST(SimBusLoader, ScrambledKindsKeepIdentityPlacedThroughTheInversePermutation) {
    RunningSim r(scenarioWith(R"({"kind": "keypad", "keypadKind": "quillo"})"));
    // update() does not use the device text, so it can stay empty here; the scenario above already
    // describes the keypad.
    const LoaderKind c{"Quillo", "", kKeypads, 0, 0x6F, 0x0454, 0x0400, 0x0A0D, 0x4800, 0xFFFF, 0, true};
    const Bytes identity = read(r, kKeypads, 0, 0xFEC0, 16).value();
    // Finds the byte s with imageScramble(s) == plain by trying all 256 values. As long as the
    // mapping is a permutation there is exactly one, and the final return is not reached.
    auto inverse = [](std::uint8_t plain) {
        for (int s = 0; s < 256; ++s)
            if (device_secrets::imageScramble(static_cast<std::uint8_t>(s)) == plain)
                return static_cast<std::uint8_t>(s);
        return std::uint8_t{0};
    };
    Bytes application = pattern(0x10000 - 0x4800, 3);
    // The image begins at 0x4800, so the identity at 0xFEC0 goes to index 0xB6C0.
    for (std::size_t i = 0; i < identity.size(); ++i)
        application[0xFEC0 - 0x4800 + i] = inverse(identity[i]);
    const Bytes idCode(device_secrets::flashIdFamilyB.begin(), device_secrets::flashIdFamilyB.end());
    // The ID code is spread over single bytes, byte i at kIdCodePlaces[i], so the code must not be
    // longer than that list.
    for (std::size_t i = 0; i < idCode.size(); ++i)
        application[sim::bus::kIdCodePlaces[i] - 0x4800] = inverse(idCode[i]);
    ASSERT_TRUE(stopBus(r));
    update(r, c, pattern(0x60E, 2), application);
    // read() gives an optional, so a silent device compares unequal to the identity instead of
    // throwing.
    EXPECT_EQ(read(r, kKeypads, 0, 0xFEC0, 16), identity);
    EXPECT_EQ(loaderDevice(r, kKeypads, 0).flashIdCode(), idCode);
}

} // namespace
