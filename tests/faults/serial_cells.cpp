/*
 * Plays a procedure against the simulator once without faults, then for each cell once with the
 * fault and once more without it. The frames of the first run tell which frame number a cell's
 * fault falls on, and its elapsed time is the base for each faulted run's limit. The runs share
 * one rig, so anything a fault leaves behind in the program shows in the run that follows. Boxes,
 * log and elapsed time are each checked on their own, so one cell can report several mismatches.
 */
#include "serial_cells.h"

#include "text/message_ids.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace serial_faults {

namespace {

// The longest a failing transfer may keep the procedure: every attempt of
// a frame of the largest size timing out, with the link's reopen pauses.
constexpr std::uint64_t failedStepMs = linkAttempts * (1200 + 10 * 128 + 40);
// Transfers that may fail one after the other before a procedure ends
// (the failing one, then RESET and START writes that fail as well).
constexpr std::uint64_t failedStepsAtMost = 4;

std::string cellName(const Family& family, const CellCase& c) {
    return family.procedure + " / " + faultName(c.fault) + " / " + fault_matrix::momentName(c.moment);
}

std::string describe(int number, const sim::wire::Request& r) {
    char text[96];
    std::snprintf(text, sizeof text, "frame %d: %s bank %d page %d address 0x%X length %d", number,
                  r.kind == sim::wire::Kind::Write ? "write" : "read", r.bank, r.page, r.address, r.length);
    return text;
}

} // namespace

// Completion is read from the last expected box, not from the boxes shown, so an empty list means
// the log must not speak of success.
void expectSuccessSaidOnlyWhenShown(const RunResult& result, const std::vector<std::string>& expected) {
    const bool completed = !expected.empty() && expected.back() == text(Msg::updateCompleted);
    const bool logged = result.log.find(text(Msg::updateCompletedLine)) != std::string::npos;
    EXPECT_EQ(logged, completed) << "the log tells of success " << (logged ? "after a failure" : "without it")
                                 << ":\n"
                                 << result.log;
}

// Sizes are compared first, which keeps expected[i] in range; the loop stops at the first
// mismatch. With "abc*" expected, "abcd" passes and "abd" fails.
void expectBoxes(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
    bool same = shown.size() == expected.size();
    for (std::size_t i = 0; same && i < shown.size(); ++i) {
        const std::string& e = expected[i];
        same =
            !e.empty() && e.back() == '*' ? shown[i].rfind(e.substr(0, e.size() - 1), 0) == 0 : shown[i] == e;
    }
    EXPECT_TRUE(same) << "boxes shown:\n"
                      << ::testing::PrintToString(shown) << "\nexpected:\n"
                      << ::testing::PrintToString(expected);
}

// The list must not be empty. An even count takes the later of the two middle entries: of 4
// transfers, index 2, the third.
int frameAt(const std::vector<int>& transfers, Moment moment) {
    switch (moment) {
    case Moment::Beginning:
        return transfers.front();
    case Moment::Middle:
        return transfers[transfers.size() / 2];
    case Moment::End:
        return transfers.back();
    }
    return transfers.front();
}

void runCells(SerialRig& rig, const Family& family, const std::vector<CellCase>& cases) {
    std::vector<sim::wire::Request> frames;
    RunResult clean;
    {
        HangWatch watch(family.procedure + " / clean run");
        clean = rig.run(family.scenario, {}, family.run, family.answers, &frames);
    }
    // A failed ASSERT leaves the function, so no cell is judged against a broken clean run.
    ASSERT_EQ(clean.boxes, family.cleanBoxes) << family.procedure << ": the clean run";
    const std::vector<int> transfers = family.transfers(frames);
    ASSERT_FALSE(transfers.empty()) << family.procedure << ": no transfer found in the clean run";

    for (const CellCase& c : cases) {
        const std::string name = cellName(family, c);
        SCOPED_TRACE(name);
        fault_matrix::Cell cell(family.procedure, faultName(c.fault), c.moment);
        // An empty scenario text selects frame faults below; an unset scenarioFor must not be
        // called, as an empty std::function throws.
        std::string scenario = family.scenarioFor ? family.scenarioFor(c.fault, c.moment) : "";
        std::vector<sim::Fault> faults;
        SerialRig::PullWhen pullWhen;
        std::string faultedFrame = "fault from the scenario";
        if (scenario.empty()) {
            scenario = family.scenario;
            const int frame = frameAt(transfers, c.moment);
            faults = frameFaults(c.fault, frame);
            // Frame numbers count from 1, the vector from 0.
            faultedFrame = describe(frame, frames[static_cast<std::size_t>(frame - 1)]);
        } else if (c.fault == Fault::HangUp) {
            pullWhen = family.pullWhen;
        }
        SCOPED_TRACE(faultedFrame);

        RunResult faulted;
        {
            HangWatch watch(name);
            faulted = rig.run(scenario, faults, family.run, family.answers, nullptr, pullWhen);
        }
        cell.setOutcome(outcomeText(faulted));
        expectBoxes(faulted.boxes, c.boxes);
        expectSuccessSaidOnlyWhenShown(faulted, c.boxes);
        if (!c.logLine.empty()) {
            EXPECT_NE(faulted.log.find(c.logLine), std::string::npos) << faulted.log;
        }
        // The limit is in the rig clock's milliseconds, not real ones: a step is linkAttempts *
        // 2520, so four add linkAttempts * 10080.
        EXPECT_LE(faulted.elapsedMs, clean.elapsedMs + failedStepsAtMost * failedStepMs)
            << "longer than the procedure's time-outs and pauses allow";
        // A refusal may be a plain device state, such as the panel's programming mode, with no
        // fault to count.
        if (c.fault != Fault::Refusal) {
            EXPECT_GT(faulted.faultsApplied, 0) << "the fault never came into play";
        }
        if (pullWhen) {
            EXPECT_TRUE(faulted.cablePulled) << "the line never hung up";
        }

        RunResult again;
        {
            HangWatch watch(name + " / second run");
            again = rig.run(family.scenario, {}, family.run, family.answers);
        }
        EXPECT_EQ(again.boxes, family.cleanBoxes) << "the second run, with the fault gone";
    }
}

} // namespace serial_faults
