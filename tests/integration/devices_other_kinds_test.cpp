// Expanders, the GSM communicator, the transceiver and the power card
// against the simulated panel: each kind's deviations from the engine.
#include "devices_harness.h"

#include "images/brand_table.h"
#include "images/catalogue.h"
#include "images/device_secrets.h"

#include <gtest/gtest.h>

using namespace devices_test;

namespace {

// The line that opens the log in each test below, whatever the kind of device.
const std::string found = "Found panel Tessora 100 terminali\n";

// A case lists its boxes once: the list scripts the answers for the run, and this function turns
// the same list into the expected texts.
std::vector<std::string> textsOf(const std::vector<Box>& boxes) {
    std::vector<std::string> texts;
    for (const Box& box : boxes)
        texts.push_back(box.text);
    return texts;
}

// The count must not exceed the length of the bytes; nothing here checks it.
Bytes prefix(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + count);
}

// --- expanders ---

// An expander whose information block carries these bytes 1 and 7.
Device expander(int page, int byte1, int byte7) {
    // The identity is 16 characters as long as the page is below 90: page 0 gives
    // "EX00000000000010" and page 3 ends in "13". The block at 0x0406 has 12 bytes, with the two
    // marks at indexes 1 and 7.
    return {"expander", expanderBank,
            page,       ascii("EX000000000000" + std::to_string(10 + page)),
            "",         {{0x0406, hex({0, byte1, 0, 0, 0, 0, 0, byte7, 0, 0, 0, 0})}}};
}

} // namespace

TEST(ExpanderUpdate, SkipsRadioAndUnknownUnitsAndLogsAFailedReset) {
    Installation inst;
    inst.layout = {{"expandersConfigured", {0, 1, 2, 3}}};
    // Expansion 2 is marked both radio (byte 7) and unrecognised (byte 1): the radio mark wins.
    inst.devices = {expander(0, 0, 0), expander(1, 0x80, 0x20), expander(2, 0x40, 0), expander(3, 0, 0)};
    // The fault hits the write to 0x000A of the last expander, so the other three units run
    // undisturbed before it.
    const UpdateRun run(inst, PeripheralKinds::expanders, {{writeTo(expanderBank, 3, 0x000A)}},
                        {{message(90)}});

    // Pages count from 0 but the log numbers units from 1. Page 1 is the skipped radio unit and
    // appears as message(36, 2), page 2 is the unrecognised one as message(38, 3). Message 88
    // comes after the line of unit 4, whose RESET failed.
    EXPECT_EQ(run.sink().logText(), found + message(203) + message(39, 1) + message(36, 2) + message(38, 3) +
                                        message(39, 4) + message(88) + "\n" + message(24));
    EXPECT_EQ(run.boxTexts(), std::vector<std::string>{message(90)}) << "a failed RESET is only logged";
    const Bytes identity = ascii("EX00000000000010");
    // The application is expected from 0xE000 with a size of 0x2000, which ends exactly at
    // 0x10000. The identity range at 0xFEC0 lies inside it, so writing the image must not lose the
    // identity.
    expectLoaded(run, {expanderBank, 0, 0x0404, 0x05, ExpanderKernel, 0x2800, 31 * 50, 0xE000,
                       expectedApplication(imageForBrand(ExpanderImage, 1), 0xE000, 0x2000, identity,
                                           device_secrets::flashIdFamilyA, false)});
    expectKept(run, expanderBank, 0, 0xFEC0, identity, device_secrets::flashIdFamilyA);
    // The skipped units must not receive a single write, not even a loader command.
    for (int page : {1, 2})
        EXPECT_TRUE(run.writesTo(expanderBank, page).empty());
}

namespace {

// --- GSM communicator ---

// Module release at extended address 12; identity with the calibration value
// at bytes 16-17, the hardware release at 18-19 and the image words at 22-25.
Device communicator(const std::string& moduleRelease, int calibration, const char* hardware, int word22,
                    int word24) {
    Bytes identity = ascii("GS00000000000001");
    // The calibration is stored low byte first: 201 becomes 0xC9, 0x00. Masking also gives a
    // negative value its two's complement bytes, so -1 becomes 0xFF, 0xFF.
    identity.push_back(static_cast<std::uint8_t>(calibration & 0xFF));
    identity.push_back(static_cast<std::uint8_t>((calibration >> 8) & 0xFF));
    const Bytes release = ascii(hardware);
    identity.insert(identity.end(), release.begin(), release.end());
    // Brings the identity to exactly 22 bytes, so the words that follow start at offset 22 even if
    // the hardware text is not four characters long. A longer text would be cut.
    identity.resize(22, '0');
    // Each word is stored low byte first with a high byte of 0, so the values must stay below 256.
    for (int word : {word22, word24}) {
        identity.push_back(static_cast<std::uint8_t>(word));
        identity.push_back(0);
    }
    // The simulated device is told the same facts as its identity bytes carry: a word of 1 at
    // offset 22 goes with kernelB true, and a word of 1 at offset 24 with the "new" boot. Change
    // both sides together, or the device contradicts its own identity.
    return {"gsm", gsmBank, 0, identity,
            R"("moduleRelease": ")" + moduleRelease + R"(", "release": ")" + hardware + R"(", "kernelB": )" +
                (word22 == 1 ? "true" : "false") + R"(, "boot": ")" + (word24 == 1 ? "new" : "old") + '"'};
}

// Enrolment is set apart from the device itself, so a test can have a communicator at page 0 that
// the panel does not list.
Installation gsmInstallation(Device device, std::vector<int> enrolled = {0}) {
    Installation inst;
    inst.layout = {{"gsmConfigured", std::move(enrolled)}, {"gsmLost", {}}};
    inst.devices = {std::move(device)};
    return inst;
}

const std::string acceptedModule = "1137B12SIM900M64_ST";

} // namespace

TEST(GsmCommunicatorUpdate, CurrentHardwareGetsTheWholeBlockWithIdentityAtImageOffsets) {
    // Calibration 201 lies outside -200..+200 and is not kept.
    const Device device = communicator(acceptedModule, 201, "3.01", 0, 1);
    const UpdateRun run(gsmInstallation(device), PeripheralKinds::gsmCommunicator, {}, {{message(90)}});

    EXPECT_EQ(run.sink().logText(),
              found + message(203) + message(168, 1) + message(215) + acceptedModule + "\n" + message(24));
    // Here 18 bytes are kept, the 16 of the identity text and the two of the calibration. The
    // latter are expected as 0, because 201 is one above the accepted limit.
    Bytes kept = prefix(device.identity, 18);
    kept[16] = kept[17] = 0;
    expectLoaded(run, {gsmBank, 0, 0x040E, 0x22, GsmSecondKernel, 0x0400, 41 * 50, 0x0000,
                       expectedApplication(imageForBrand(GsmSecondImage, 1), 0x4000, 0x10000, kept,
                                           device_secrets::flashIdFamilyB, true)});
    // Image offset 0xFEC0 is the device's flash address 0xFEC0.
    expectKept(run, gsmBank, 0, 0xFEC0, kept, device_secrets::flashIdFamilyB);
    EXPECT_EQ(run.counters().busStarts, 1);
}

// The two words select the other variant: kernelB is true and the B image is expected. Although
// 200 is within the calibration limits, just the 16 bytes of identity text are expected to be kept
// on this hardware.
TEST(GsmCommunicatorUpdate, OldHardwareAfterConfirmation) {
    const Device device = communicator(acceptedModule, 200, "1.10", 1, 0);
    const UpdateRun run(gsmInstallation(device), PeripheralKinds::gsmCommunicator, {},
                        {{message(187), Answer::Yes}, {message(90)}});
    expectLoaded(run, {gsmBank, 0, 0x040E, 0x05, GsmSecondKernel, 0x0400, 41 * 50, 0x4800,
                       expectedApplication(GsmOldHardwareImageB, 0x4800, 0xB800, prefix(device.identity, 16),
                                           device_secrets::flashIdFamilyB, true)});
    expectKept(run, gsmBank, 0, 0xFEC0, prefix(device.identity, 16), device_secrets::flashIdFamilyB);
}

TEST(GsmCommunicatorUpdate, EndsThatStillStartTheBus) {
    // Starts from a complete installation and then takes away the release and the layout, so the
    // communicator is still on the bus while the panel has no entry for it.
    Installation release30 = gsmInstallation(communicator(acceptedModule, 0, "3.01", 0, 0));
    release30.release = "3.0";
    release30.layout = {}; // the structures do not exist in that release
    struct Case {
        const char* name;
        Installation installation;
        std::vector<FrameFault> faults;
        std::vector<Box> boxes;
        std::string log;
        int busStops;
    };
    // The log shows how far a run got. Message 168 is missing when no unit was taken up, and
    // message 24 is missing when the user declined or the loader command failed. The release 3.0
    // case ends before any STOP, which is why its stop count is 0 while START is still sent once.
    const Case cases[] = {
        {"a refused module release (a proper prefix of a listed one): box 214, then the success texts",
         gsmInstallation(communicator("1137B02", 0, "3.01", 0, 0)),
         {},
         {{message(214)}, {message(90)}},
         found + message(203) + message(168, 1) + message(215) + "1137B02\n" + message(24),
         4},
        {"an empty module release is refused too",
         gsmInstallation(communicator("", 0, "3.01", 0, 0)),
         {},
         {{message(214)}, {message(90)}},
         found + message(203) + message(168, 1) + message(215) + "\n" + message(24),
         4},
        {"old hardware, the user declines: no success texts",
         gsmInstallation(communicator(acceptedModule, 0, "1.10", 0, 0)),
         {},
         {{message(187), Answer::No}},
         found + message(203) + message(168, 1) + message(215) + acceptedModule + "\n",
         4},
        {"only index 1 enrolled: nothing is updated, the bus is started again",
         gsmInstallation(communicator(acceptedModule, 0, "3.01", 0, 0), {1}),
         {},
         {{message(90)}},
         found + message(203) + message(24),
         4},
        {"no layout entry in release 3.0: the not-found box", release30, {}, {{message(167)}}, found, 0},
        {"loader command not acknowledged: box 84 and the end",
         gsmInstallation(communicator(acceptedModule, 0, "3.01", 0, 0)),
         {{writeTo(gsmBank, 0, 0x040E)}},
         {{message(84)}},
         found + message(203) + message(168, 1) + message(215) + acceptedModule + "\n",
         4},
    };
    for (const Case& c : cases) {
        // Names the failing row in the output, since the rows share the same expectations.
        SCOPED_TRACE(c.name);
        const UpdateRun run(c.installation, PeripheralKinds::gsmCommunicator, c.faults, c.boxes);
        EXPECT_EQ(run.boxTexts(), textsOf(c.boxes));
        EXPECT_EQ(run.sink().logText(), c.log);
        EXPECT_EQ(run.counters().busStops, c.busStops);
        EXPECT_EQ(run.counters().busStarts, 1) << "every end after the link was opened starts the bus";
    }
}

namespace {

// --- wireless transceiver ---

// A radio unit with this name, or (not radio) a reader in the same bitmaps.
Device radioUnit(int page, const std::string& name, bool radio = true) {
    // A reader carries no identity and no name, so the name argument is ignored for it.
    if (!radio)
        return {"reader", readerBank, page};
    return {"transceiver", readerBank, page, ascii("TR00000007"), R"("name": ")" + name + '"'};
}

Installation transceiverInstallation(std::vector<Device> devices) {
    Installation inst;
    // Both pages are marked configured whatever devices are passed in. A test with one device
    // relies on the update ending before it needs page 1.
    inst.layout = {{"readersConfigured", {0, 1}}, {"readersLost", {}}};
    inst.devices = std::move(devices);
    return inst;
}

} // namespace

TEST(TransceiverUpdate, UpdatesOnlyRadioUnitsNamedTolmMInterface) {
    const UpdateRun run(transceiverInstallation({radioUnit(0, "", false), radioUnit(1, "TOLM-M INTERFACE")}),
                        PeripheralKinds::transceiver, {}, {{message(90)}});
    // Unit number 2 is page 1; the reader at page 0 leaves no line in the log.
    EXPECT_EQ(run.sink().logText(), found + message(203) + message(12, 2) + "Tolm Radio" + message(24));
    EXPECT_TRUE(run.writesTo(readerBank, 0).empty()) << "a reader that is no radio unit is passed over";
    // This kind keeps its identity at 0xFEB0 instead of the 0xFEC0 used for the other kinds, so
    // the address is passed here and again to expectKept below.
    expectLoaded(run, {readerBank, 1, 0x0404, 0x05, TransceiverKernel, 0x0400, 31 * 50, 0x4000,
                       expectedApplication(TransceiverImage, 0x4000, 0xC000, ascii("TR00000007"),
                                           device_secrets::flashIdFamilyC, true, 0xFEB0)});
    expectKept(run, readerBank, 1, 0xFEB0, ascii("TR00000007"), device_secrets::flashIdFamilyC);
}

TEST(TransceiverUpdate, ClosingTexts) {
    struct Case {
        const char* name;
        Installation installation;
        std::vector<Box> boxes;
        std::string log;
        int busStarts;
    };
    // The two ends differ in the bus. A radio unit with a foreign name stops the update with no
    // START, whereas finding no radio unit runs through to START and puts message 11 both in a box
    // and in the log.
    const Case cases[] = {
        {"another unit's name: box 154, the bus stays stopped",
         transceiverInstallation({radioUnit(0, "TOLM-X INTERFACE")}),
         {{message(154)}},
         found + message(203),
         0},
        {"no radio unit programmed: the not-found texts instead of success",
         transceiverInstallation({radioUnit(0, "", false), radioUnit(1, "", false)}),
         {{message(11)}},
         found + message(203) + message(11),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateRun run(c.installation, PeripheralKinds::transceiver, {}, c.boxes);
        EXPECT_EQ(run.boxTexts(), textsOf(c.boxes));
        EXPECT_EQ(run.sink().logText(), c.log);
        EXPECT_EQ(run.counters().busStarts, c.busStarts);
    }
}

namespace {

// --- power card ---

const Bytes powerIdentity = ascii("PW00000000000001");

Installation powerCardInstallation(const char* release = "5.1") {
    Installation inst;
    inst.release = release;
    // The conversion to std::string makes this a comparison of the text; two char pointers would
    // be compared by address. For other releases the layout stays without power card entries,
    // although the card itself is still on the bus.
    if (std::string(release) == "5.1")
        inst.layout = {{"powerCardConfigured", {0}}, {"powerCardLost", {}}};
    inst.devices = {{"powerCard", powerCardBank, 0, powerIdentity}};
    return inst;
}

} // namespace

TEST(PowerCardUpdate, PresenceCheckThenTheEngine) {
    const UpdateRun run(powerCardInstallation(), PeripheralKinds::powerCard, {}, {{message(90)}});
    // The log goes straight from the found line to message 206, without the message 203 that the
    // other kinds write in between.
    EXPECT_EQ(run.sink().logText(), found + message(206) + message(24)) << "no wait line";
    expectLoaded(run, {powerCardBank, 0, 0x0404, 0x05, PowerCardKernel, 0x2400, 31 * 50, 0xE000,
                       expectedApplication(PowerCardImage, 0xE000, 0x2000, powerIdentity,
                                           device_secrets::flashIdFamilyA, false)});
    expectKept(run, powerCardBank, 0, 0xFEC0, powerIdentity, device_secrets::flashIdFamilyA);
    // Pages 0 to 14 of the isolator bank are checked for writes, as the update must leave those
    // devices alone.
    for (int page = 0; page < 15; ++page)
        EXPECT_TRUE(run.writesTo(isolatorBank, page).empty()) << "no isolator preparation";
}

TEST(PowerCardUpdate, Ends) {
    struct Case {
        const char* name;
        Installation installation;
        std::vector<FrameFault> faults;
        std::vector<Box> boxes;
        std::string log;
        int busStops;
        int busStarts;
    };
    // The stop and start counts place each end in the sequence: 0 and 0 is before STOP, 4 and 0 is
    // after STOP with the bus left stopped, 4 and 1 is a run that reached START. A refused loader
    // command does not suppress the success texts here, unlike with the GSM communicator.
    const Case cases[] = {
        {"release 5.0 has no power card entries: box 78 before STOP",
         powerCardInstallation("5.0"),
         {},
         {{message(78)}},
         "Found panel Tessora 100 terminali\n",
         0,
         0},
        {"presence check fails: box 83 with 1, the bus stays stopped",
         powerCardInstallation(),
         {{readFrom(powerCardBank, 0, 0x0432)}},
         {{message(83, 1)}},
         found,
         4,
         0},
        {"loader command not acknowledged: box 84, then START and the success texts",
         powerCardInstallation(),
         {{writeTo(powerCardBank, 0, 0x0404)}},
         {{message(84)}, {message(90)}},
         found + message(206) + message(24),
         4,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateRun run(c.installation, PeripheralKinds::powerCard, c.faults, c.boxes);
        EXPECT_EQ(run.boxTexts(), textsOf(c.boxes));
        EXPECT_EQ(run.sink().logText(), c.log);
        EXPECT_EQ(run.counters().busStops, c.busStops);
        // Checked per row, because the ends of this kind do not agree on whether the bus is
        // started again.
        EXPECT_EQ(run.counters().busStarts, c.busStarts);
    }
}
