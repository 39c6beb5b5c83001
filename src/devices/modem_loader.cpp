/*
 * Loads a modem over the open link in a fixed order: update-mode commands, the kernel in small
 * packets and its start packet, a wait for the kernel to run, the application in larger packets,
 * and an end packet. loadModem drives the steps and stops at the first that fails; that step has
 * already shown its box, and loadModem closes the link. Both senders use the same timeout and
 * attempt limit for their acknowledged packets and report to the sink as they go.
 */
#include "devices/modem_loader.h"

#include "app/clock.h"
#include "link/loader_packets.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <span>

namespace {

constexpr std::uint16_t updateModeRegister = 0x4003;
constexpr int acknowledgedUpdateModeWrites = 3;
constexpr std::uint16_t kernelAddress = 0x0400;
constexpr std::uint16_t kernelStartAddress = 0x0000;
constexpr std::uint32_t kernelLength = 1536;
constexpr std::size_t kernelPacketData = 64;
constexpr std::size_t flashPacketData = 128;
constexpr std::uint32_t endPacketAddress = 0;
constexpr unsigned acknowledgementTimeoutMs = 200;
constexpr int packetAttempts = 10;
constexpr int kernelGaugeRange = 1500;

constexpr unsigned pauseAfterUpdateModeMs = 50;
constexpr unsigned pauseBeforeKernelStartMs = 50;
constexpr unsigned kernelStartMs = 5000;
constexpr unsigned pauseAfterEndPacketMs = 1000;

// Each of the first three writes must be acknowledged; the first refusal ends the update before
// any kernel byte is sent.
bool enterUpdateMode(ModemRun& run) {
    for (int write = 0; write < acknowledgedUpdateModeWrites; ++write) {
        if (run.link.sendCommand(updateModeRegister) != 0) {
            run.box(Msg::commandsRefused);
            return false;
        }
    }
    // The modem may already be in its loader by now: the fourth write is not looked at.
    run.link.sendCommand(updateModeRegister);
    return true;
}

bool sendKernel(ModemRun& run, const FirmwareImage& kernel) {
    run.sink.setGauge(0);
    run.sink.setRange(kernelGaugeRange);
    // A fixed-size span cannot be empty, so it starts on the first packet; the loop moves it on
    // and leaves it at the last one for the start packet.
    std::span<const std::uint8_t, kernelPacketData> last(kernel.data(), kernelPacketData);
    // 1536 bytes make 24 packets: the last has offset 1472 and goes to 0x09C0.
    for (std::uint32_t offset = 0; offset < kernelLength; offset += kernelPacketData) {
        run.sink.setGauge(static_cast<int>(offset + kernelPacketData));
        run.sink.pumpEvents();
        last = std::span<const std::uint8_t, kernelPacketData>(kernel.data() + offset, kernelPacketData);
        const KernelPacket packet = kernelPacket(static_cast<std::uint16_t>(kernelAddress + offset), last);
        if (sendAcknowledgedPacket(run.link, packet, acknowledgementTimeoutMs, packetAttempts) != 0) {
            run.box(Msg::programmingErrorNotUpdated);
            return false;
        }
    }
    sleepMs(pauseBeforeKernelStartMs);
    // The start packet carries the last kernel packet's data again.
    if (sendAcknowledgedPacket(run.link, kernelPacket(kernelStartAddress, last), acknowledgementTimeoutMs,
                               packetAttempts) != 0) {
        run.box(Msg::programmingErrorNotUpdated);
        return false;
    }
    return true;
}

bool sendApplication(ModemRun& run, const ImageCopy& application) {
    const auto& bytes = application.bytes();
    run.sink.setGauge(0);
    run.sink.setRange(static_cast<int>(bytes.size()));
    // Whole packets only: a window of 0x6000 bytes gives 192, the last at offset 0x5F80.
    for (std::size_t offset = 0; offset + flashPacketData <= bytes.size(); offset += flashPacketData) {
        run.sink.setGauge(static_cast<int>(offset + flashPacketData));
        run.sink.pumpEvents();
        // Offsets in the copy become image offsets: with first 0xA000, offset 0x80 goes to 0xA080.
        const auto address = static_cast<std::uint32_t>(application.first() + offset);
        const FlashPacket packet = flashPacket(
            address, std::span<const std::uint8_t, flashPacketData>(bytes.data() + offset, flashPacketData));
        if (sendAcknowledgedPacket(run.link, packet, acknowledgementTimeoutMs, packetAttempts) != 0) {
            run.sink.ask(MessageCatalogue::format(Msg::fatalUpdateErrorAtAddress, address),
                         MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
            return false;
        }
    }
    // The end packet repeats the last packet's data; the modem restarts without answering.
    const FlashPacket end =
        flashPacket(endPacketAddress, std::span<const std::uint8_t, flashPacketData>(
                                          bytes.data() + bytes.size() - flashPacketData, flashPacketData));
    // Waiting for an acknowledgement here would turn a finished update into an error.
    run.link.writeRaw(end.data(), end.size());
    return true;
}

} // namespace

void ModemRun::box(int message) {
    sink.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok);
}

void ModemRun::log(int message) {
    sink.log(MessageCatalogue::text(message));
}

void ModemRun::phase(int number) {
    sink.log(MessageCatalogue::format(Msg::phase, std::to_string(number) + "\n"));
}

void ModemRun::end() {
    // The link is closed before the buttons are unlocked, so a new procedure does not start on a
    // link still open.
    link.close();
    sink.endProcedure();
}

void loadModem(ModemRun& run, const ModemFirmware& firmware) {
    // The senders rely on these sizes: the kernel loop reads 1536 bytes without asking, and the
    // end packet's start, size minus 128, would wrap below zero for a shorter application.
    if (firmware.kernel.size() < kernelLength || firmware.application.bytes().size() < flashPacketData) {
        run.box(Msg::programmingErrorNotUpdated);
        run.end();
        return;
    }
    if (!enterUpdateMode(run)) {
        run.end();
        return;
    }
    sleepMs(pauseAfterUpdateModeMs);
    if (!sendKernel(run, firmware.kernel)) {
        run.end();
        return;
    }
    run.phase(2);
    run.sink.pumpEvents();
    sleepMs(kernelStartMs);
    run.phase(3);
    run.sink.pumpEvents();
    if (!sendApplication(run, firmware.application)) {
        run.end();
        return;
    }
    run.phase(4);
    run.sink.pumpEvents();
    sleepMs(pauseAfterEndPacketMs);
    run.end();
    run.log(Msg::updateCompletedLine);
    run.box(Msg::updateCompleted);
}
