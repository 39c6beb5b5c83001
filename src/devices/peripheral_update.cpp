/*
 * Drives one update from the image check to the closing texts, with a single BusUpdate carrying
 * the link, the row and the results through the steps. Once the link is open, updateBus checks the
 * panel and selects devices before it stops the bus, so a refusal there comes before STOP. The
 * kind's own loop then does the programming. finish follows on success and failure alike: it
 * restarts the bus where the row and outcome call for it, closes the link and reports.
 */
#include "devices/peripheral_update.h"

#include "app/clock.h"
#include "devices/bus_control.h"
#include "devices/bus_update.h"
#include "images/brand_table.h"
#include "link/open_failure_message.h"
#include "panel/panel_info.h"
#include "link/placeholder_guard.h"
#include "text/message_ids.h"

#include <array>
#include <optional>

namespace {

constexpr int startGaugeRange = 1500;

// The sum is an int, and the cast keeps its low 8 bits. With a brandPage of 32, a reader row gives
// bank 33, while the sirens stay at 69.
std::uint8_t bankOf(const PeripheralSpec& spec) {
    return static_cast<std::uint8_t>(spec.bankFollowsBrand ? currentBrand.brandPage + spec.bankOffset
                                                           : spec.bankOffset);
}

bool openLink(BusUpdate& run) {
    if (run.link.open(run.context.portNumber) == 0)
        return true;
    run.sink.ask(openFailureMessage(run.link), messageCaption, AskButtons::Ok);
    return false;
}

// Neither in programming mode nor armed, and a model the program knows.
bool checkPanel(BusUpdate& run) {
    PanelInfo info(run.link);
    const std::array<std::pair<int, int>, 2> tests{
        {{StatusTest::programmingMode, Msg::panelInProgrammingMode},
         {StatusTest::partitionArmed, Msg::partitionsArmed}}};
    for (const auto& [test, refusal] : tests) {
        // 0 passes, 1 means the tested state holds, and other values count as a lost connection. A
        // 1 from the second test shows partitionsArmed.
        const int status = info.status(test);
        if (status != 0) {
            run.box(status == 1 ? refusal : Msg::deviceDisconnected);
            return false;
        }
    }

    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    if (run.link.readBlock(code.data(), PanelRegister::modelCode, code.size(), 0, 0) != 0) {
        run.box(Msg::deviceDisconnected);
        return false;
    }
    // The length is passed explicitly because the code read from the panel has no terminating
    // zero.
    const auto model =
        modelIndexOf(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
    if (!model) {
        run.box(Msg::wrongPanelType);
        return false;
    }
    run.log(panelModel(*model)->foundMessage);
    return true;
}

// The kind's bitmaps; box 80 when the panel has lost some of its devices.
std::optional<DeviceBitmaps> readBitmaps(BusUpdate& run) {
    const BitmapTables& tables = run.spec.bitmaps;
    DeviceBitmaps bitmaps;
    const std::array<std::pair<int, DeviceBitmap*>, 5> wanted{{{tables.configured, &bitmaps.configured},
                                                               {tables.active, &bitmaps.active},
                                                               {tables.kindB, &bitmaps.kindB},
                                                               {tables.lost, &bitmaps.lost},
                                                               {tables.excluded, &bitmaps.excluded}}};
    PanelInfo info(run.link);
    // All addresses are looked up before the first bitmap is read, so a missing table ends the
    // selection early. Skipped tables keep address 0, which the second loop does not use.
    std::array<std::uint16_t, 5> addresses{};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i].first < 0)
            continue;
        addresses[i] = info.layoutAddress(wanted[i].first);
        if (addresses[i] == noLayoutAddress) {
            run.box(run.spec.missingLayoutMessage);
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i].first < 0)
            continue;
        // tables.bytes must not exceed maxBitmapBytes, or the read would overrun this buffer.
        std::array<std::uint8_t, maxBitmapBytes> bytes{};
        if (run.link.readBlock(bytes.data(), addresses[i], tables.bytes, 0, 0) != 0) {
            run.box(Msg::panelDisconnected);
            return std::nullopt;
        }
        *wanted[i].second = bitmapFromBytes(bytes.data(), tables.bytes);
    }
    // Lost devices bring up a message but do not stop the update.
    if (bitmaps.lost != 0)
        run.box(Msg::peripheralsLost);
    return bitmaps;
}

// The devices to update; nothing when the kind found none.
std::optional<DeviceBitmap> selectForUpdate(BusUpdate& run) {
    const PeripheralSpec& spec = run.spec;
    if (spec.bitmaps.configured < 0)
        return firstIndexes(spec.indexesVisited);
    const auto bitmaps = readBitmaps(run);
    if (!bitmaps)
        return std::nullopt;
    run.bitmaps = *bitmaps;
    // The limit of 64 lets a GSM communicator flagged beyond index 0 count as found, although its
    // row visits one index.
    const DeviceBitmap selection =
        selectDevices(*bitmaps, spec.foundInWholeBitmap ? 64 : spec.indexesVisited);
    if (selection == 0) {
        run.log(spec.notFoundMessage);
        run.box(spec.notFoundMessage);
        return std::nullopt;
    }
    return selection;
}

BusOutcome updateBus(BusUpdate& run) {
    const PeripheralSpec& spec = run.spec;
    if (!checkPanel(run))
        return BusOutcome::Failed;
    const auto selection = selectForUpdate(run);
    if (!selection)
        return BusOutcome::Failed;

    if (!stopBus(run))
        return BusOutcome::Failed;
    sleepMs(spec.pauseAfterStop);
    if (spec.logWaitAfterStop)
        run.log(Msg::waitLongProcessLine);
    // Stays set on the shared link after the loop; runPeripheralUpdate clears it at the start of
    // the next run.
    if (spec.use128ByteFrames)
        run.link.set128ByteFrames(true);
    if (spec.prepareIsolators)
        prepareIsolators(run);

    return spec.updateDevices(run, *selection);
}

void finish(BusUpdate& run, BusOutcome outcome) {
    const PeripheralSpec& spec = run.spec;
    bool started = true;
    // startBus stands first in the && so that a failed write does not suppress the next one. For
    // keypads, a failure followed by a success still leaves started false.
    if ((outcome == BusOutcome::Done || spec.startOnFailureEnd) && !run.startRefused)
        for (int write = 0; write < spec.startWrites; ++write)
            started = startBus(run) && started;
    run.link.close();
    run.sink.endProcedure();
    // Success is never reported for a unit that was not updated.
    if (!run.notUpdatedLine.empty()) {
        run.sink.log(run.notUpdatedLine);
        return;
    }
    if (outcome != BusOutcome::Done)
        return;

    if (spec.successTextsNeedAnUpdate) {
        if (!started)
            return;
        if (run.devicesUpdated == 0) {
            run.log(spec.notFoundMessage);
            run.box(spec.notFoundMessage);
            return;
        }
    }
    run.log(Msg::updateCompletedLine);
    run.box(Msg::updateCompleted);
}

} // namespace

void runPeripheralUpdate(ProgressSink& sink, ProcedureContext& context, const PeripheralSpec& spec) {
    PanelLink& link = panelLink();
    BusUpdate run{sink, context, spec, link, bankOf(spec)};

    sink.clearLog();
    // Comes before the link is touched, so a refusal needs no cleanup.
    if (!firmwareMayBeSent(sink, spec.imagesSent(currentBrand.brandIndex),
                           panelLinkTarget(link, context.portNumber)))
        return;
    link.set128ByteFrames(false);
    sink.showGauge(startGaugeRange);
    link.setProgressSink(&sink);
    if (!openLink(run)) {
        // Nothing was begun; the gauge shown for it goes again.
        sink.endProcedure();
        return;
    }
    sink.beginProcedure();
    sink.pumpEvents();

    // updateBus returns before finish begins, and its early failures come back as an outcome, so
    // the link is closed on those paths too.
    finish(run, updateBus(run));
}
