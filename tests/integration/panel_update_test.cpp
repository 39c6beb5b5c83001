// The panel firmware update against the simulated panel and its boot loader:
// what each model holds afterwards, the identity block's rules, the capacity
// check, the serial number field, and the flash's failures and restart.
#include "panel_update_harness.h"

#include "images/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace panel_test;

namespace {

const std::string completedLog = "Update completed successfully!\n";
const std::string completedBox = "UPDATE PROCEDURE COMPLETED SUCCESSFULLY";
const std::string bootLoaderNote = "left in its boot loader";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The identity block the update must leave: the given serial, bytes 44 and 45,
// the clock correction and the Brevano brand number 10.
Bytes updatedIdentity(Bytes identity, std::int32_t clock) {
    identity = withClockCorrection(identity, clock);
    identity[44] = 0xB2;
    identity[45] = 0x55;
    identity[50] = 10;
    identity[51] = 0;
    return identity;
}

// The bank-255 texts written after each language selector, back to back.
struct LanguageWrites {
    std::string first;
    std::string second;
    int selectors = 0;
};

// Replays the recorded writes in order. A one-byte write to the model's languageBank address in
// bank 0 picks the language and rewinds next to the start of the language area; text is then taken
// only where it continues without a gap. For the 702 a selector at 0x0D70 sets next to 0x8F50, and
// a 64-byte write there would move it to 0x8F90.
LanguageWrites languageWrites(const UpdateRun& run, const ModelAddresses& m) {
    LanguageWrites out;
    // No language is chosen yet, so bank-255 writes before the first selector are not counted as
    // text.
    int selected = -1;
    std::uint32_t next = m.languageArea;
    for (const sim::MemoryWrite& w : run.writes()) {
        if (w.bank == 0 && w.address == m.languageBank && w.data.size() == 1) {
            selected = w.data[0];
            next = m.languageArea;
            ++out.selectors;
            continue;
        }
        // Names, icons and options also go to bank 255 and are skipped here unless they start at
        // next. A missing or displaced piece of text stops the collection too, which shows up as a
        // shorter string in the comparison.
        if (w.bank != 255 || selected < 0 || w.address != next)
            continue;
        (selected == 0 ? out.first : out.second).append(w.data.begin(), w.data.end());
        next += static_cast<std::uint32_t>(w.data.size());
    }
    return out;
}

bool hasWriteAt(const UpdateRun& run, int bank, std::uint32_t address) {
    const auto writes = run.writes();
    return std::any_of(writes.begin(), writes.end(),
                       [&](const sim::MemoryWrite& w) { return w.bank == bank && w.address == address; });
}

std::string releaseNow(const UpdateRun& run) {
    const Bytes r = run.memory(0, 0x4000, 3);
    return std::string(r.begin(), r.end());
}

// The pauses a good update makes between its packets and phases, in order.
bool pausesInOrder(const std::vector<unsigned>& sleeps, const std::vector<unsigned>& wanted) {
    // Matches a subsequence: other pauses may lie between the wanted ones. For wanted 50, 500 the
    // list 50, 200, 500 passes and 500, 50 does not.
    auto at = sleeps.begin();
    for (unsigned w : wanted) {
        at = std::find(at, sleeps.end(), w);
        if (at == sleeps.end())
            return false;
        // Each pause counts once; without this step a single 200 would satisfy all ten
        // reconnection pauses of the restart test.
        ++at;
    }
    return true;
}

} // namespace

TEST(PanelUpdate, EachModelAtTheCurrentReleaseIsFlashedAndGetsItsTexts) {
    for (const char* model : {"702", "703", "704", "701"}) {
        SCOPED_TRACE(std::string("model ") + model);
        const ModelAddresses& m = addressesOf(model);
        Panel panel;
        panel.model = model;
        const UpdateRun run(panel, {}, {Answer::Ok});

        EXPECT_EQ(run.result(), 0);
        EXPECT_TRUE(contains(run.sink().logText(), completedLog)) << run.sink().logText();
        EXPECT_EQ(run.boxTexts(), std::vector<std::string>{completedBox});
        EXPECT_FALSE(hasWriteAt(run, 0, 0x1000)) << "no capacity check at release 5.1";

        // The boot loader took the kernel, started it, took every flash packet in order and reset.
        const auto loader = run.bootLoader();
        // loader is a named copy because record is a reference and bootLoader() returns by value;
        // calling both in one expression could leave the reference dangling.
        const auto& record = loader.record();
        // 40 packets of 64 bytes carry the 2560 bytes from 0x400 to 0xDFF, the last one at 0xDC0;
        // the 41st has address 0 and ends the kernel.
        ASSERT_EQ(record.kernelPackets.size(), 41u);
        for (std::uint32_t n = 0; n < 40; ++n)
            EXPECT_EQ(record.kernelPackets[n], 0x400 + 64 * n);
        EXPECT_EQ(record.kernelPackets.back(), 0u);
        EXPECT_EQ(record.kernelStarts, 1);
        // 0x20000 bytes in packets of 128 make 1024, the last at 0x4000 + 1023 * 128 = 0x23F80,
        // and the end packet is the 1025th.
        ASSERT_EQ(record.flashPackets.size(), 1025u);
        EXPECT_EQ(record.flashPackets.front(), 0x4000u);
        EXPECT_EQ(record.flashPackets[1023], 0x23F80u);
        EXPECT_EQ(record.flashPackets.back(), 0u) << "the end packet";
        EXPECT_TRUE(record.refused.empty());
        EXPECT_EQ(record.resets, 1);

        // The kernel: 2047 bytes of the boot image from 0x400, a zero, then erased bytes.
        const Bytes kernel = loader.flash(0x400, 2560);
        EXPECT_TRUE(std::equal(kernel.begin(), kernel.begin() + 2047, BootImage.begin() + 0x400));
        EXPECT_EQ(kernel[2047], 0);
        EXPECT_TRUE(
            std::all_of(kernel.begin() + 2048, kernel.end(), [](std::uint8_t b) { return b == 0xFF; }));

        // The window and the identity block the new release answers with.
        const Bytes identity = updatedIdentity(defaultIdentity(), 5);
        EXPECT_TRUE(run.decodedFlash() == expectedDecodedFlash(m.modelIndex, identity));
        EXPECT_EQ(releaseNow(run), "5.1");
        EXPECT_EQ(run.memory(0, 0xFEA0, 54), identity);

        // Languages: Italian for every model, English written only where it is not in the image.
        const LanguageWrites languages = languageWrites(run, m);
        EXPECT_TRUE(languages.first == admittedTexts(false));
        // The 703's English texts are part of the flashed window at 0x21000, so it gets a single
        // selector; the other models receive both languages as ordinary writes.
        if (m.modelIndex == 1) {
            EXPECT_EQ(languages.selectors, 1);
            EXPECT_TRUE(languages.second.empty());
        } else {
            EXPECT_EQ(languages.selectors, 2);
            EXPECT_TRUE(languages.second == admittedTexts(true));
        }

        // Italian and English names alternate, each padded to 16 characters. 28 names make 448
        // bytes, 0x1C0, which is the distance from objectNames to eventNames for each model, so a
        // longer table would run into the events.
        const std::string objects = "AREA            PARTITION       ZONA            ZONE            "
                                    "CODICE          CODE            LETTORE         READER          "
                                    "TAST.           KEYPAD          ESPAN.          EXPAN.          "
                                    "CHIAVE          KEY             NUMERO          NUMBER          "
                                    "SCENARIO        SCENARIO        TIMER           TIMER           "
                                    "EMERGENZA       SHORTCUT        RELE'           RELAY           "
                                    "USCITA          OUTPUT          SIRENA          SOUNDER         ";
        EXPECT_EQ(run.memory(255, m.objectNames, objects.size()), Bytes(objects.begin(), objects.end()));
        // Also 16 characters a name, so "Furto vol. basso" and "BurglaryVolumeLo", which fill the
        // whole width, have no space after them.
        const std::string events = "Furto           Burglary        Furto vol. bassoBurglaryVolumeLo"
                                   "Incendio        Fire            Sabotaggio      Tamper          "
                                   "Preallarme      Pre-alarm       Tecnologico     Automation      "
                                   "Segnalazione    Squawk          Campanello      Chime           ";
        EXPECT_EQ(run.memory(255, m.eventNames, events.size()), Bytes(events.begin(), events.end()));

        // User-code options: bit 5 of byte 3 set once, the rest kept.
        const Bytes options = run.memory(255, m.userCodeOptions, m.optionsLength);
        for (std::size_t i = 0; i < options.size(); ++i) {
            const auto seeded = static_cast<std::uint8_t>(0x11 * (i % 7));
            EXPECT_EQ(options[i], i == 3 ? (seeded | 0x20) : seeded) << "options byte " << i;
        }
        const auto writes = run.writes();
        EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                                [&](const sim::MemoryWrite& w) {
                                    return w.bank == 255 && w.address == m.userCodeOptions;
                                }),
                  1);
        // Entries are 42 bytes apart and only the first two bytes of each are compared; the
        // fiftieth starts 2058 bytes into the table.
        for (std::uint32_t k = 0; k < 50; ++k)
            EXPECT_EQ(run.memory(255, m.iconTable + 42 * k, 2), (Bytes{16, 20})) << "icon " << k;

        const auto frames = run.frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().address, 0x4005u) << "the final command";
        EXPECT_EQ(frames.back().kind, sim::wire::Kind::Write);
        // The third pause depends on the model, 15000 ms for the 702 and 40000 ms for the 704;
        // further pauses in between do not matter.
        EXPECT_TRUE(pausesInOrder(run.sleeps(), {50, 10000, m.resetWaitMs, 500}));
    }
}

// The check writes to bank 0 at 0x1000, and that write shows whether it ran. The 64k rows that
// still pass are the exemptions: a 702 at 3.0 or 5.1, a 703 at 4.0, a 704 even at 2.0, and the
// largeMemory status flag. The 701 at 5.0 is checked nevertheless, so the release number alone
// does not decide.
TEST(PanelUpdate, OlderReleasesAreCheckedForCapacityUnlessExempt) {
    struct Case {
        const char* model;
        const char* release;
        const char* status;
        const char* hardware;
        bool checked;
        bool passes;
    } cases[] = {
        {"702", "2.0", "{}", "128k", true, true},
        {"703", "2.1", "{}", "128k", true, true},
        {"701", "5.0", "{}", "128k", true, true},
        {"702", "1.0", "{}", "128k", true, true},
        {"702", "2.0", "{}", "64k", true, false},
        {"702", "3.0", "{}", "64k", false, true},
        {"703", "4.0", "{}", "64k", false, true},
        {"702", "5.1", "{}", "64k", false, true},
        {"704", "2.0", "{}", "64k", false, true},
        {"702", "2.0", R"({"largeMemory": true})", "64k", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.release + " " + c.status + " " + c.hardware);
        Panel panel;
        panel.model = c.model;
        panel.release = c.release;
        panel.status = c.status;
        panel.hardware = c.hardware;
        // A passing run ends with the completion box; a refused one shows only the legacy updater
        // offer, which No declines so that no external program is started.
        const UpdateRun run(panel, {}, {c.passes ? Answer::Ok : Answer::No});
        EXPECT_EQ(hasWriteAt(run, 0, 0x1000), c.checked);
        if (c.checked) {
            // The 13 characters read back intact only on hardware with the capacity; comparing
            // that with passes covers both outcomes in one line.
            const Bytes check = run.memory(0, 0x1000, 13);
            EXPECT_EQ(std::string(check.begin(), check.end()) == "verifica 128k", c.passes);
        }
        EXPECT_EQ(run.result(), c.passes ? 0 : 1);
        EXPECT_EQ(run.updateModeSent(), c.passes);
        if (!c.passes) {
            ASSERT_EQ(run.sink().questions().size(), 1u);
            EXPECT_TRUE(contains(run.sink().questions()[0].text, "Incompatible hardware release"));
            EXPECT_EQ(run.sink().questions()[0].caption, "Confirm");
        }
    }
}

// Exactly 16 characters without a space are taken over; 15, 17 or an embedded space bring up the
// question. Yes goes on but keeps the panel's own serial rather than the typed one.
TEST(PanelUpdate, SerialNumberFieldReplacesOrQuestionsThePanelsSerial) {
    const std::string question = "Il serial number scritto non e' valido, continuare?";
    struct Case {
        const char* field;
        std::vector<Answer> answers;
        bool asked;
        bool updated;
        const char* serialAfter;
    } cases[] = {
        {"", {Answer::Ok}, false, true, "AB12CD34EF56GH78"},
        {"ZZ99YY88XX77WW66", {Answer::Ok}, false, true, "ZZ99YY88XX77WW66"},
        {"ZZ99YY88XX77WW6", {Answer::No}, true, false, nullptr},
        {"ZZ99YY88XX77WW666", {Answer::No}, true, false, nullptr},
        {"ZZ99YY88XX77 W66", {Answer::Yes, Answer::Ok}, true, true, "AB12CD34EF56GH78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field \"") + c.field + "\"");
        Window window;
        window.serialNumber = c.field;
        const UpdateRun run(Panel{}, window, c.answers);
        const auto& questions = run.sink().questions();
        // The completion box is recorded as a question too, so the text is compared, not just the
        // presence of a box.
        EXPECT_EQ(!questions.empty() && questions[0].text == question, c.asked);
        if (c.asked) {
            EXPECT_EQ(questions[0].caption, "Confirm");
        }
        EXPECT_EQ(run.updateModeSent(), c.updated) << "No ends the run before anything is written";
        EXPECT_EQ(run.result(), c.updated ? 0 : 1);
        // The rows answered with No have a null serialAfter, from which no std::string may be
        // built, so these checks stay inside the condition.
        if (c.updated) {
            const Bytes identity = run.memory(0, 0xFEA0, 16);
            EXPECT_EQ(std::string(identity.begin(), identity.end()), c.serialAfter);
            EXPECT_TRUE(
                contains(run.sink().logText(), std::string("Serial Number: ") + c.serialAfter + "\n"));
        }
    }
}

// A serial with an unacceptable character is rebuilt from the factory number, right-aligned in
// nine places, followed by 0UPDATE: 123456789 gives 1234567890UPDATE, and 42 gives seven spaces,
// then 420UPDATE. A stored clock correction survives from -100 to 100 inclusive and becomes 0
// outside. A typed value counts only with clockCompensation set and is not held to that range,
// hence 500; text such as 12a gets a box of its own and the stored value's rule applies, turning
// 150 into 0.
TEST(PanelUpdate, IdentityBlockKeepsSerialAndClockWithinTheRules) {
    struct Case {
        const char* name;
        Bytes identity;
        Window window;
        std::vector<Answer> answers;
        std::string serialAfter;
        std::int32_t clockAfter;
    } cases[] = {
        {"valid serial kept", defaultIdentity(), {}, {Answer::Ok}, "AB12CD34EF56GH78", 5},
        {"serial made from factory number",
         withSerial(defaultIdentity(), "AB12CD34EF56GH7-"),
         {},
         {Answer::Ok},
         "1234567890UPDATE",
         5},
        {"small factory number",
         withFactoryNumber(withSerial(defaultIdentity(), std::string(16, '\0')), 42),
         {},
         {Answer::Ok},
         "       420UPDATE",
         5},
        {"clock 150 becomes 0",
         withClockCorrection(defaultIdentity(), 150),
         {},
         {Answer::Ok},
         "AB12CD34EF56GH78",
         0},
        {"clock -100 kept",
         withClockCorrection(defaultIdentity(), -100),
         {},
         {Answer::Ok},
         "AB12CD34EF56GH78",
         -100},
        {"clock 100 kept",
         withClockCorrection(defaultIdentity(), 100),
         {},
         {Answer::Ok},
         "AB12CD34EF56GH78",
         100},
        {"clock -101 becomes 0",
         withClockCorrection(defaultIdentity(), -101),
         {},
         {Answer::Ok},
         "AB12CD34EF56GH78",
         0},
        {"typed 500 written as is",
         defaultIdentity(),
         {"", true, "500"},
         {Answer::Ok},
         "AB12CD34EF56GH78",
         500},
        {"typed value ignored without the box",
         defaultIdentity(),
         {"", false, "500"},
         {Answer::Ok},
         "AB12CD34EF56GH78",
         5},
        {"typed text refused",
         withClockCorrection(defaultIdentity(), 150),
         {"", true, "12a"},
         {Answer::Ok, Answer::Ok},
         "AB12CD34EF56GH78",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        panel.identity = c.identity;
        const UpdateRun run(panel, c.window, c.answers);
        EXPECT_EQ(run.result(), 0);
        Bytes expected = withSerial(c.identity, c.serialAfter);
        expected = updatedIdentity(expected, c.clockAfter);
        EXPECT_EQ(run.memory(0, 0xFEA0, 54), expected);
        if (c.answers.size() == 2) {
            EXPECT_EQ(run.boxTexts()[0], "Crystal oscillator correction parameter not valid");
        }
    }
}

// The fault hits once, so one reconnection is enough and a second attempt must not appear in the
// log.
TEST(PanelUpdate, AFlashPacketWithAWrongSumIsRetriedAfterAReconnection) {
    Panel panel;
    panel.bootLoader = R"({"faults": [{"packet": "flash", "address": "0x8000", "kind": "wrongSum"}]})";
    const UpdateRun run(panel, {}, {Answer::Ok});
    EXPECT_EQ(run.result(), 0);
    EXPECT_TRUE(contains(run.sink().logText(), "Reconnection attempt: 1 of 10\n"));
    EXPECT_FALSE(contains(run.sink().logText(), "Reconnection attempt: 2 of 10\n"));
    const auto record = run.bootLoader().record();
    // The rejected packet is recorded as well as its repetition, hence two.
    EXPECT_EQ(std::count(record.flashPackets.begin(), record.flashPackets.end(), 0x8000u), 2);
    EXPECT_TRUE(run.decodedFlash() == expectedDecodedFlash(0, updatedIdentity(defaultIdentity(), 5)));
}

// The fault lasts for exactly ten packets, so it uses up the ten attempts of the first pass and is
// gone when the second pass reaches 0x9000. Yes answers the retry question, Ok the completion box.
TEST(PanelUpdate, TenFailuresThenYesRestartTheFlashFromTheStart) {
    Panel panel;
    panel.bootLoader =
        R"({"faults": [{"packet": "flash", "address": "0x9000", "kind": "noReply", "count": 10}]})";
    const UpdateRun run(panel, {}, {Answer::Yes, Answer::Ok});
    EXPECT_EQ(run.result(), 0);
    ASSERT_EQ(run.sink().questions().size(), 2u);
    EXPECT_TRUE(contains(run.sink().questions()[0].text, "Firmware programming error Retry?"));
    EXPECT_EQ(run.sink().questions()[0].caption, "Confirm");
    EXPECT_TRUE(contains(run.sink().logText(), "Reconnection attempt: 10 of 10\n"));

    // The restart request follows the tenth failure, then the flash starts over at 0x4000.
    const auto record = run.bootLoader().record();
    EXPECT_EQ(record.restarts, 1);
    // The restart request is kept in the same list under address 1, which lets its neighbours
    // prove the order: 0x9000 before it, 0x4000 after.
    const auto restart = std::find(record.flashPackets.begin(), record.flashPackets.end(), 0x00000001u);
    ASSERT_NE(restart, record.flashPackets.end());
    EXPECT_EQ(*(restart - 1), 0x9000u);
    ASSERT_NE(restart + 1, record.flashPackets.end());
    EXPECT_EQ(*(restart + 1), 0x4000u);
    EXPECT_TRUE(record.refused.empty());
    EXPECT_EQ(record.resets, 1);
    EXPECT_TRUE(run.decodedFlash() == expectedDecodedFlash(0, updatedIdentity(defaultIdentity(), 5)));
    // Ten reconnections of 200 ms, then the 10 s wait before the new start.
    const std::vector<unsigned> reconnections(10, 200);
    std::vector<unsigned> wanted = reconnections;
    wanted.push_back(10000);
    EXPECT_TRUE(pausesInOrder(run.sleeps(), wanted));
}

// A flash packet that keeps failing leads to the retry question, so No and then Ok are needed; a
// kernel packet that keeps failing ends the run with one box and no question. 0x0800 is the 17th
// kernel packet, 0x400 + 64 * 16, so sixteen came before it.
TEST(PanelUpdate, AnAbandonedFlashSaysThePanelWaitsInItsBootLoader) {
    struct Case {
        const char* name;
        const char* bootLoader;
        std::vector<Answer> answers;
        const char* message;
    } cases[] = {
        {"No after ten failures",
         R"({"faults": [{"packet": "flash", "address": "0x5000", "kind": "noReply", "count": "always"}]})",
         {Answer::No, Answer::Ok},
         "ATTENTION: fatal error during firmware update at address 0x5000"},
        {"kernel packet unanswered",
         R"({"faults": [{"packet": "kernel", "address": "0x0800", "kind": "noReply", "count": "always"}]})",
         {Answer::Ok},
         "ATTENTION: firmware programming error. Device not updated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        panel.bootLoader = c.bootLoader;
        const UpdateRun run(panel, {}, c.answers);
        EXPECT_EQ(run.result(), 1);
        const std::string& box = run.sink().questions().back().text;
        EXPECT_TRUE(contains(box, c.message)) << box;
        EXPECT_TRUE(contains(box, bootLoaderNote)) << box;
        EXPECT_TRUE(contains(run.sink().logText(), bootLoaderNote));
        EXPECT_FALSE(contains(run.sink().logText(), completedLog));
        EXPECT_EQ(run.bootLoader().record().endPackets, 0);
    }
}

// A release may be unknown altogether or merely not available for the model: 1.0 is refused for
// the 701, although the capacity test updates a 702 from it.
TEST(PanelUpdate, ReleasesWithoutALayoutAreRefusedBeforeAnythingElse) {
    struct Case {
        const char* model;
        const char* release;
        const char* message;
    } cases[] = {
        {"702", "6.0", "Control panel release \"6.0\" is not known"},
        {"704", "5.2", "Control panel release \"5.2\" is not known"},
        {"701", "1.0", "A 701 control panel at release 1.0 cannot be updated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.release);
        Panel panel;
        panel.model = c.model;
        panel.release = c.release;
        const UpdateRun run(panel, {}, {Answer::Ok});
        EXPECT_EQ(run.result(), 1);
        ASSERT_EQ(run.boxTexts().size(), 1u);
        EXPECT_TRUE(contains(run.boxTexts()[0], c.message)) << run.boxTexts()[0];
        // Only the model code and the release were read.
        const auto frames = run.frames();
        // The count is asserted because the next two lines index into frames; a capacity check or
        // any write would add a third.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].address, 0x4005u);
        EXPECT_EQ(frames[1].address, 0x4000u);
    }
}

// Faults are placed by a frame's position in the whole run, so a run without faults first finds
// where the four writes to 0x4003 fall. This relies on the later runs sending the same frames up
// to the faulted one.
TEST(PanelUpdate, UpdateModeCommandFailures) {
    // Where the update mode commands fall in a run without faults.
    std::vector<int> commandFrames;
    {
        const UpdateRun run(Panel{}, {}, {Answer::Ok});
        const auto frames = run.frames();
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].bank == 0 && frames[i].address == 0x4003)
                commandFrames.push_back(static_cast<int>(i) + 1);
    }
    // The cases index commandFrames up to 3, so a different count has to stop the test here.
    ASSERT_EQ(commandFrames.size(), 4u);
    struct Case {
        int command; // 0..3: which of the four writes fails on all its attempts
        int result;
        bool perhapsInBootLoader;
    } cases[] = {{0, 1, false}, {2, 1, true}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command + 1));
        Panel panel;
        panel.faults = R"([{"frame": )" + std::to_string(commandFrames[static_cast<std::size_t>(c.command)]) +
                       R"(, "kind": "noReply", "count": 10}])";
        const UpdateRun run(panel, {}, {Answer::Ok});
        EXPECT_EQ(run.result(), c.result);
        const std::string& box = run.sink().questions().back().text;
        // Losing the fourth command does not spoil the update: the run still completes and returns
        // 0, so the failure checks below do not apply.
        if (c.result == 0) {
            EXPECT_EQ(box, completedBox);
            continue;
        }
        EXPECT_TRUE(contains(box, "Unable to send commands to device: firmware not updated")) << box;
        EXPECT_EQ(contains(box, "may be left in its boot loader"), c.perhapsInBootLoader) << box;
        // Both failing commands come before the boot loader conversation, so no kernel packet may
        // have been sent.
        EXPECT_TRUE(run.bootLoader().record().kernelPackets.empty());
    }
}
