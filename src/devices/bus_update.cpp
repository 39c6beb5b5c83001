/*
 * Gives the device procedures their common ground: boxes and log lines from the catalogue, reads
 * and writes on a device, and the loop over the selected devices. A device is addressed by the
 * run's bank and its zero-based index, while messages show the index plus one. The loop hands each
 * selected index to the kind's own function and turns the outcome that stops it into the result of
 * the bus run.
 */
#include "devices/bus_update.h"

#include "link/lan_link.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"

void BusUpdate::box(int message) {
    sink.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok);
}

void BusUpdate::boxForDevice(int message, int index) {
    sink.ask(MessageCatalogue::format(message, deviceNumber(index)), messageCaption, AskButtons::Ok);
}

void BusUpdate::log(int message) {
    sink.log(MessageCatalogue::text(message));
}

void BusUpdate::logForDevice(int message, int index) {
    sink.log(MessageCatalogue::format(message, deviceNumber(index)));
}

std::optional<std::vector<std::uint8_t>> BusUpdate::read(std::uint32_t address, std::uint32_t length,
                                                         int index) {
    std::vector<std::uint8_t> bytes(length);
    // The link answers 0 for success; after a failed read the buffer is dropped, so callers never
    // see partial data.
    if (link.readBlock(bytes.data(), address, length, bank, static_cast<std::uint8_t>(index)) != 0)
        return std::nullopt;
    return bytes;
}

bool BusUpdate::write(std::span<const std::uint8_t> bytes, std::uint32_t address, int index) {
    return link.writeBlock(bytes.data(), address, static_cast<std::uint32_t>(bytes.size()), bank,
                           static_cast<std::uint8_t>(index)) == 0;
}

bool BusUpdate::writeByte(std::uint8_t value, std::uint32_t address, int index) {
    return write(std::span(&value, 1), address, index);
}

bool BusUpdate::reopenLink() {
    link.close();
    return link.open(context.portNumber) == 0;
}

bool newerBoardUnlocked(const BusUpdate& run) {
    return run.link.lanMode() && lanLink().unlocked();
}

void forgetLanGreeting() {
    LanLink& lan = lanLink();
    if (lan.unlocked())
        lan.setBoard(lan.host(), lan.port(), "");
}

BusOutcome asBusOutcome(DeviceOutcome outcome) {
    // Only EndProcedure counts as a failure: FinishProcedure leaves the loop early but still
    // reports Done, as a skipped device does.
    return outcome == DeviceOutcome::EndProcedure ? BusOutcome::Failed : BusOutcome::Done;
}

BusOutcome updateEachSelected(BusUpdate& run, DeviceBitmap selection,
                              DeviceOutcome (*updateOne)(BusUpdate& run, int index)) {
    for (int index = 0; index < run.spec.indexesVisited; ++index) {
        if (!hasDevice(selection, index))
            continue;
        const DeviceOutcome outcome = updateOne(run, index);
        if (outcome == DeviceOutcome::EndProcedure || outcome == DeviceOutcome::FinishProcedure)
            return asBusOutcome(outcome);
    }
    return BusOutcome::Done;
}
