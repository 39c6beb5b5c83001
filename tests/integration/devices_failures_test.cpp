// The engine's failure paths and edge cases, one row per case a device or
// the panel can produce, run on flush readers.
#include "devices_harness.h"

#include <gtest/gtest.h>

using namespace devices_test;

namespace {

// 22 bytes: text, a zero byte and two 0xA5. Both readers get the same ones, so what differs
// between the rows comes from the faults and the layout.
const Bytes identity = hex({'R', 'D', '0', '0', '0', '0', '0', '0', '0', '0',  '0',
                            '0', '0', '0', '0', '1', '1', '.', '0', 0,   0xA5, 0xA5});

// Two readers, both to be updated.
Installation twoReaders() {
    // Both lists name pages 0 and 1. The messages call them readers 1 and 2.
    Installation inst;
    inst.layout = {{"readersConfigured", {0, 1}}, {"readersActive", {0, 1}}};
    for (int page : {0, 1})
        inst.devices.push_back({"reader", readerBank, page, identity});
    return inst;
}

// Takes its own copy, so the caller's installation is not changed. `status` is JSON text.
Installation withStatus(Installation inst, std::string status) {
    inst.status = std::move(status);
    return inst;
}

// The readers stay on the bus and only the layout is emptied, so the empty selection comes from
// what the panel has enrolled and not from devices that do not answer.
Installation nothingEnrolled() {
    Installation inst = twoReaders();
    inst.layout = {};
    return inst;
}

// A reader that got through to RESET, and one whose kernel never arrived.
bool loaded(const UpdateRun& run, int page) {
    // RESET is the write to 0x000A, and it has to be the last one. A RESET that was sent but not
    // acknowledged counts too, as the row with box 88 expects. The test for an empty list comes
    // first because back() on one is undefined.
    const auto writes = run.writesTo(readerBank, page);
    return !writes.empty() && writes.back().address == 0x000A;
}
// 0x2800 is the address of the kernel's first block, so one write there is enough to show that the
// kernel was begun.
bool kernelSent(const UpdateRun& run, int page) {
    for (const auto& w : run.writesTo(readerBank, page))
        if (w.address == 0x2800)
            return true;
    return false;
}

// A reader may be in neither list: one that got a kernel but failed before RESET is not loaded,
// yet not without a kernel either. Reader 1 in the row with box 85 is such a case.
struct Case {
    const char* name;
    Installation installation;
    std::vector<FrameFault> faults;
    std::vector<std::string> boxes;
    std::string log;                  // after the found-panel line
    int busStarts;                    // START commands the panel carried out
    std::vector<int> loadedReaders;   // page bytes that got through to RESET
    std::vector<int> unloadedReaders; // page bytes that got no kernel
};

const std::string found = "Found panel Tessora 100 terminali\n";

} // namespace

TEST(PeripheralUpdateEngine, FailurePathsAndEdgeCases) {
    const std::string wait = message(203);
    const std::string reader1 = message(10, 1);
    const std::string reader2 = message(10, 2);
    const std::string done = message(24);
    // Boxes 84 and 88 cost one reader at most and the run goes on to the next; boxes 83, 85, 86
    // and 87 end it with the bus still stopped, hence 0 starts. Faults in the middle of a transfer
    // are given by block: 0x2800 + 5 * 50 is the kernel block at offset 250, and 0xE000 + 10 * 66
    // the application block at offset 660.
    const Case cases[] = {
        {"loader command not acknowledged: box 84 and the next reader",
         twoReaders(),
         {{writeTo(readerBank, 0, 0x0404)}},
         {message(84), message(90)},
         wait + reader1 + reader2 + done,
         1,
         {1},
         {0}},
        {"a failed fourth loader command goes unnoticed",
         twoReaders(),
         {{writeTo(readerBank, 0, 0x0404), 4}},
         {message(90)},
         wait + reader1 + reader2 + done,
         1,
         {0, 1},
         {}},
        {"kernel block fails: box 85, the end, no START",
         twoReaders(),
         {{writeTo(readerBank, 0, 0x2800 + 5 * 50)}},
         {message(85)},
         wait + reader1,
         0,
         {},
         {1}},
        {"kernel autoexecution fails: box 86, the end, no START",
         twoReaders(),
         {{writeTo(readerBank, 0, 0x0000)}},
         {message(86)},
         wait + reader1,
         0,
         {},
         {1}},
        {"application write fails: box 87, the end, no START",
         twoReaders(),
         {{writeTo(readerBank, 0, 0xE000 + 10 * 66)}},
         {message(87)},
         wait + reader1,
         0,
         {},
         {1}},
        {"RESET not acknowledged: box 88 and the next reader",
         twoReaders(),
         {{writeTo(readerBank, 0, 0x000A)}},
         {message(88), message(90)},
         wait + reader1 + reader2 + done,
         1,
         {0, 1},
         {}},
        {"START fails: box 89, then the success texts",
         twoReaders(),
         {{panelCommand(0x4008)}},
         {message(89), message(90)},
         wait + reader1 + reader2 + done,
         10, // the panel carried out each of the link's attempts but acknowledged none
         {0, 1},
         {}},
        {"STOP not acknowledged: box 82, no device touched, no START",
         twoReaders(),
         {{panelCommand(0x4007), 3}},
         {message(82)},
         "",
         0,
         {},
         {0, 1}},
        {"information read fails: box 83 with the device number, no START",
         twoReaders(),
         {{readFrom(readerBank, 1, 0x0406)}},
         {message(83, 2)},
         wait + reader1,
         0,
         {0},
         {1}},
        {"identity read fails: box 83 with the device number, no START",
         twoReaders(),
         {{readFrom(readerBank, 0, 0xFEC0)}},
         {message(83, 1)},
         wait + reader1,
         0,
         {},
         {0, 1}},
        {"empty selection: the bus is never stopped",
         nothingEnrolled(),
         {},
         {message(8)},
         message(8),
         0,
         {},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> boxes;
        for (const std::string& text : c.boxes)
            boxes.push_back({text});
        // The expected boxes go into the run as well as into the comparison after it, so a row
        // states them once.
        const UpdateRun run(c.installation, PeripheralKinds::flushReader, c.faults, boxes);

        EXPECT_EQ(run.boxTexts(), c.boxes);
        // The found-panel line is put in front here, so a row with an empty log still expects that
        // line.
        EXPECT_EQ(run.sink().logText(), found + c.log);
        EXPECT_EQ(run.counters().busStarts, c.busStarts);
        // Page bytes, counted from 0; the failure texts add 1 to match the reader numbers in the
        // log.
        for (int page : c.loadedReaders)
            EXPECT_TRUE(loaded(run, page)) << "reader " << page + 1 << " not loaded";
        for (int page : c.unloadedReaders)
            EXPECT_FALSE(kernelSent(run, page)) << "reader " << page + 1 << " got a kernel";
        EXPECT_EQ(run.sink().endCount(), 1) << "the buttons are unlocked on every end";
        EXPECT_FALSE(run.sink().running());
    }
}

TEST(PeripheralUpdateEngine, PanelThatMayNotBeTouched) {
    struct Refusal {
        const char* status;
        int box;
    };
    // Each refusal pairs a panel status with the number of its box.
    for (const Refusal& r : {Refusal{R"({"programming": true})", 34}, Refusal{R"({"armed": true})", 33}}) {
        SCOPED_TRACE(r.status);
        const UpdateRun run(withStatus(twoReaders(), r.status), PeripheralKinds::flushReader, {},
                            {{message(r.box)}});
        EXPECT_EQ(run.boxTexts(), std::vector<std::string>{message(r.box)});
        // Not even the found-panel line is logged: the refusal comes before it, unlike the
        // failures in the table above.
        EXPECT_EQ(run.sink().logText(), "");
        // The bus must not be stopped on a panel that refuses, since nothing would follow to start
        // it again.
        EXPECT_EQ(run.counters().busStops, 0);
        EXPECT_EQ(run.sink().endCount(), 1);
    }
}
