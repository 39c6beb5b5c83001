// Keypad updates against the simulated panel: the two sweeps, the four
// keypad kinds, the memory check and the retry of a failed application write.
#include "devices_harness.h"

#include "images/brand_table.h"
#include "images/catalogue.h"
#include "images/device_secrets.h"

#include <gtest/gtest.h>

using namespace devices_test;

namespace {

// 26 bytes: 16 identity bytes, 2 more, the release at 18-21, bytes 22-25.
Bytes keypadIdentity(int serial, const char* release, std::array<int, 4> tail = {0, 0, 0, 0}) {
    // The serial must be a single digit: it completes the 16 identity bytes, and a second digit
    // would land in byte 16, outside the part the tests compare.
    Bytes b = ascii("KP0000000000000" + std::to_string(serial));
    b.resize(18, 0x20);
    const Bytes text = ascii(release);
    // The release must have four characters, or the tail would not start at byte 22.
    b.insert(b.end(), text.begin(), text.end());
    for (int t : tail)
        b.push_back(static_cast<std::uint8_t>(t));
    return b;
}

enum class Boot { Old, New };

// A keypad of the kind byte 3 of its information block names.
Device keypad(int page, int kindByte, const Bytes& identity, Boot boot, const std::string& more = "") {
    // The kind goes into the JSON as a decimal number, 0x28 as 40. `more` follows a finished
    // member, so it has to start with its own comma.
    return {"keypad", keypadBank, page, identity,
            R"("keypadKind": )" + std::to_string(kindByte) + R"(, "boot": ")" +
                (boot == Boot::New ? "new" : "old") + '"' + more};
}

// Each keypad has its own serial, so one that ended up with another's identity would fail the
// comparison.
const Bytes tolmKbOld = keypadIdentity(1, "1.00");
const Bytes brisko = keypadIdentity(2, "1.03");
const Bytes ignored = keypadIdentity(3, "1.00");
const Bytes tolmKa = keypadIdentity(4, "1.00");
// Has the same release as tolmKbOld but other bytes at 22-25. The tests expect TolmKbAltNewBoot
// for this keypad and TolmKbOldBoot for the first one.
const Bytes tolmKbAlt = keypadIdentity(5, "1.00", {0x55, 0xAA, 0xA5, 0xA5});

// Kind-B keypads 1 and 5 (TOLM-KB, the second with the alternate images and
// the new boot loader); a Brisko, a kind never updated and a TOLM-KA.
Installation keypadInstallation() {
    Installation inst;
    // The indexes are pages counted from 0, so 0 and 4 are the keypads 1 and 5 of the log. They
    // must fit the pages in the device list below.
    inst.layout = {{"keypadsConfigured", {0, 1, 2, 3, 4}}, {"keypadsKindB", {0, 4}}, {"keypadsLost", {}}};
    inst.devices = {keypad(0, 0x00, tolmKbOld, Boot::Old), keypad(1, 0x10, brisko, Boot::New),
                    keypad(2, 0x18, ignored, Boot::Old), keypad(3, 0x28, tolmKa, Boot::Old),
                    keypad(4, 0x00, tolmKbAlt, Boot::New)};
    return inst;
}

// Fixes what the updated keypads have in common: the command register, the kernel range and an
// application that runs up to 0x10000. A `first` of 0x4800 gives 0xB800 bytes, 0x4000 gives
// 0xC000. The identity is cut to 16 of its 26 bytes because expectedApplication writes as many as
// it gets. Loaded keeps only a reference to the kernel, so a temporary must not be passed.
Loaded keypadLoaded(int page, std::uint8_t command, const FirmwareImage& kernel, const BrandImages& images,
                    std::uint32_t first, const Bytes& identity) {
    return {keypadBank,
            page,
            0x0454,
            command,
            kernel,
            0x0400,
            31 * 50,
            first,
            expectedApplication(imageForBrand(images, 1), first, 0x10000 - first,
                                Bytes(identity.begin(), identity.begin() + 16),
                                device_secrets::flashIdFamilyB, true)};
}

const std::string found = "Found panel Tessora 100 terminali\n";

} // namespace

TEST(KeypadUpdate, TwoSweepsAndFourKinds) {
    const UpdateRun run(keypadInstallation(), PeripheralKinds::keypads, {}, {{message(90)}});

    // The order of the lines proves the two sweeps: keypads 1 and 5 of kind B come first, then 2
    // and 4. Keypad 3 appears nowhere.
    EXPECT_EQ(run.sink().logText(), found + message(203) + message(17, 1) + message(17, 5) + message(15, 2) +
                                        message(18, 4) + message(24));
    EXPECT_EQ(run.boxTexts(), std::vector<std::string>{message(90)});
    // Keypads with the old boot loader are expected to get command 0x05, those with the new one
    // 0x6F. Only the Brisko's range starts at 0x4000.
    expectLoaded(run, keypadLoaded(0, 0x05, TolmKeypadKernel, TolmKbOldBoot, 0x4800, tolmKbOld));
    expectLoaded(run, keypadLoaded(4, 0x6F, TolmKeypadKernel, TolmKbAltNewBoot, 0x4800, tolmKbAlt));
    expectLoaded(run, keypadLoaded(1, 0x6F, BriskoQuilloKernel, BriskoNewBoot, 0x4000, brisko));
    expectLoaded(run, keypadLoaded(3, 0x05, TolmKeypadKernel, TolmKaOldBoot, 0x4800, tolmKa));
    const std::pair<int, const Bytes*> updated[] = {
        {0, &tolmKbOld}, {4, &tolmKbAlt}, {1, &brisko}, {3, &tolmKa}};
    for (const auto& [page, identity] : updated)
        expectKept(run, keypadBank, page, 0xFEC0, Bytes(identity->begin(), identity->begin() + 16),
                   device_secrets::flashIdFamilyB);
    EXPECT_TRUE(run.writesTo(keypadBank, 2).empty()) << "kind 0x18 is never updated";
    // The text is 13 characters long and is read back from the keypad after its update has ended.
    EXPECT_EQ(run.memory(keypadBank, 3, 0x0C00, 13), ascii("verifica 128k")) << "memory check of the TOLM-KA";
    EXPECT_EQ(run.counters().busStarts, 2) << "keypads start the bus twice";
}

TEST(KeypadUpdate, FailuresAndRetries) {
    Installation quilloFirst = keypadInstallation();
    // Puts another kind at the same page, so the layout bitmaps still fit and only keypad 2
    // behaves differently.
    quilloFirst.devices[1] = keypad(1, 0x08, keypadIdentity(2, "1.04"), Boot::New);
    Installation smallQuillo = keypadInstallation();
    smallQuillo.devices[1] =
        keypad(1, 0x08, keypadIdentity(2, "1.04"), Boot::New, R"(, "largeMemory": false)");
    const std::string briskoUpdating = message(15, 2);
    const std::string all = found + message(203) + message(17, 1) + message(17, 5) + briskoUpdating +
                            message(18, 4) + message(24);
    struct Case {
        const char* name;
        Installation installation;
        std::vector<FrameFault> faults;
        std::vector<Box> boxes;
        std::string log;
        int busStarts;
    };
    // A fault without numbers spoils ten frames from the first match on. In the Yes-then-No case
    // the first fault uses up matches 1 to 10 of the write to 0x4000, so occurrence 11 is the
    // first try after Yes. That update stops before any bus start, hence 0. In the START case the
    // count is 11: ten tries of the first START and one of the second. A keypad that fails its
    // memory check is missing from the log, while the bus is still started twice.
    const Case cases[] = {
        {"a Quillo failing the memory check: box 207, the others still updated",
         quilloFirst,
         {{readFrom(keypadBank, 1, 0x0C00)}},
         {{message(207, 2)}, {message(90)}},
         found + message(203) + message(17, 1) + message(17, 5) + message(18, 4) + message(24),
         2},
        {"a Quillo without the memory: box 207, the others still updated",
         smallQuillo,
         {},
         {{message(207, 2)}, {message(90)}},
         found + message(203) + message(17, 1) + message(17, 5) + message(18, 4) + message(24),
         2},
        {"application write fails, retry Yes then No: box 97 with the range's first address",
         keypadInstallation(),
         {{writeTo(keypadBank, 1, 0x4000)}, {writeTo(keypadBank, 1, 0x4000), 11}},
         {{message(212), Answer::Yes},
          {message(212), Answer::No},
          {"ATTENTION: fatal error during firmware update "
           "at address 0x4000"}},
         found + message(203) + message(17, 1) + message(17, 5) + briskoUpdating + message(203),
         0},
        {"application write fails, retry Yes: the keypad is written again and the update goes on",
         keypadInstallation(),
         {{writeTo(keypadBank, 1, 0x4000)}},
         {{message(212), Answer::Yes}, {message(90)}},
         found + message(203) + message(17, 1) + message(17, 5) + briskoUpdating + message(203) +
             message(18, 4) + message(24),
         2},
        {"kernel autoexecution fails: box 86 and the keypad goes on",
         keypadInstallation(),
         {{writeTo(keypadBank, 0, 0x0000)}},
         {{message(86)}, {message(90)}},
         all,
         2},
        {"the first START fails: box 89, the second is still sent",
         keypadInstallation(),
         {{panelCommand(0x4008)}},
         {{message(89)}, {message(90)}},
         all,
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateRun run(c.installation, PeripheralKinds::keypads, c.faults, c.boxes);
        std::vector<std::string> texts;
        for (const Box& box : c.boxes)
            texts.push_back(box.text);
        // The expected texts come from the same list as the answers. An extra or missing box
        // therefore fails here, even where the log happens to agree.
        EXPECT_EQ(run.boxTexts(), texts);
        EXPECT_EQ(run.sink().logText(), c.log);
        EXPECT_EQ(run.counters().busStarts, c.busStarts);
    }
}

TEST(KeypadUpdate, RetriedWriteResumesTheKeypadFromRegister000B) {
    const UpdateRun run(keypadInstallation(), PeripheralKinds::keypads, {{writeTo(keypadBank, 1, 0x4000)}},
                        {{message(212), Answer::Yes}, {message(90)}});
    // expectLoaded does not fit this run: it wants the RESET straight after the application, while
    // here a write to 0x000B comes before the second pass.
    const auto writes = run.writesTo(keypadBank, 1);
    const auto zero =
        std::find_if(writes.begin(), writes.end(), [](const auto& w) { return w.address == 0x000B; });
    ASSERT_NE(zero, writes.end()) << "no zero byte at 0x000B before the new write";
    EXPECT_EQ(zero->data, Bytes{0});
    // `zero` is a real element at this point, so zero + 1 is at most end(); it has to be checked
    // before the next line reads it.
    ASSERT_NE(zero + 1, writes.end());
    EXPECT_EQ((zero + 1)->address, 0x4000u) << "the whole range is written again";
    // 0x4000 plus 0xC000 reaches 0x10000, the same range that keypadLoaded uses for the Brisko.
    const Bytes expected =
        expectedApplication(imageForBrand(BriskoNewBoot, 1), 0x4000, 0xC000,
                            Bytes(brisko.begin(), brisko.begin() + 16), device_secrets::flashIdFamilyB, true);
    // Copies the record, since the device it comes from is a temporary that is gone at the end of
    // this statement.
    const sim::bus::LoaderRecord record = run.kernelLoader(keypadBank, 1).record();
    // One restart answers the single Yes. The comparison below then shows that the second pass
    // left the full range and nothing of the failed one.
    EXPECT_EQ(record.programmingRestarts, 1);
    EXPECT_TRUE(record.application == expected) << "the range as the second pass wrote it";
    expectKept(run, keypadBank, 1, 0xFEC0, Bytes(brisko.begin(), brisko.begin() + 16),
               device_secrets::flashIdFamilyB);
}
