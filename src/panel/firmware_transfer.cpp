/*
 * Takes the panel from its application into its boot loader, hands it a kernel, starts that kernel
 * and flashes the firmware window through it, closing with an end packet. The window must have
 * been filled beforehand. Control passes from run.link to a LoaderLine after the update mode
 * command. How a failure is reported depends on how far the panel has got: still in its
 * application, perhaps in the boot loader, or certainly there.
 */
#include "app/clock.h"
#include "images/catalogue.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "panel/boot_kernel.h"
#include "panel/firmware_window.h"
#include "panel/loader_line.h"
#include "panel/panel_update_run.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <span>

namespace {

constexpr std::uint16_t updateModeRegister = 0x4003;
constexpr int updateModeWritesChecked = 3;
constexpr int kernelGaugeRange = 2000;
constexpr std::uint16_t kernelStartAddress = 0x0000;
constexpr unsigned pauseBeforeKernelStartMs = 50;
constexpr unsigned kernelStartupWaitMs = 10000;
// 0x20000 / 128 is exactly 1024, so the last packet ends at the window's end and no slice runs
// past it.
constexpr std::size_t flashPacketDataSize = 128;
constexpr int flashAttempts = 10;
constexpr std::uint32_t restartRequestAddress = 0x00000001;
constexpr std::uint32_t endPacketAddress = 0x00000000;
constexpr unsigned restartWaitMs = 10000;

// Step 15: the panel leaves its application for its boot loader.
bool enterUpdateMode(PanelUpdateRun& run) {
    const std::array<std::uint8_t, 2> zeros{};
    for (int write = 0; write < updateModeWritesChecked; ++write) {
        if (run.link.writeBlock(zeros.data(), updateModeRegister, zeros.size(), 0, 0) == 0)
            continue;
        // A panel that took the command once may already wait in its boot loader.
        if (write == 0)
            return run.stop(Msg::commandsRefused);
        return run.stopPerhapsInBootLoader(MessageCatalogue::text(Msg::commandsRefused), messageCaption);
    }
    // A fourth write whose result is ignored: the run goes on to the kernel whatever the link
    // reports.
    run.link.writeBlock(zeros.data(), updateModeRegister, zeros.size(), 0, 0);
    return true;
}

// Step 16: the kernel into the boot loader, then its start.
bool sendKernel(PanelUpdateRun& run, LoaderLine& line) {
    run.sink.setGauge(0);
    run.sink.setRange(kernelGaugeRange);
    const KernelTransfer kernel = kernelTransferBytes(BootImage);
    // Declared outside the loop because the start packet reuses what the last pass leaves in it.
    KernelPacket packet{};
    for (std::size_t n = 0; n < kernelPacketCount; ++n) {
        run.sink.pumpEvents();
        run.sink.setGauge(static_cast<int>(kernelPacketDataSize * (n + 1)));
        const auto data = std::span(kernel).subspan(n * kernelPacketDataSize).first<kernelPacketDataSize>();
        // Packet n loads at kernelLoadAddress + n * kernelPacketDataSize, so the packets cover the
        // kernel without gaps.
        packet = kernelPacket(static_cast<std::uint16_t>(kernelLoadAddress + n * kernelPacketDataSize), data);
        if (!line.sendKernelPacket(packet))
            return run.stopInBootLoader(MessageCatalogue::text(Msg::programmingErrorNotUpdated),
                                        messageCaption);
    }
    sleepMs(pauseBeforeKernelStartMs);
    // The start packet carries the data of the last kernel packet.
    packet[0] = static_cast<std::uint8_t>(kernelStartAddress >> 8);
    // The address goes high byte first; only these two bytes differ from the last kernel packet.
    packet[1] = static_cast<std::uint8_t>(kernelStartAddress);
    if (!line.sendKernelPacket(packet))
        return run.stopInBootLoader(MessageCatalogue::text(Msg::programmingErrorNotUpdated), messageCaption);
    return true;
}

// Works on a copy, so the caller's packet keeps its own address. The first four bytes hold the
// address, high byte first: 0x00004080 becomes 00 00 40 80.
FlashPacket readdressed(FlashPacket packet, std::uint32_t address) {
    packet[0] = static_cast<std::uint8_t>(address >> 24);
    packet[1] = static_cast<std::uint8_t>(address >> 16);
    packet[2] = static_cast<std::uint8_t>(address >> 8);
    packet[3] = static_cast<std::uint8_t>(address);
    return packet;
}

// StartOver sends the caller back to offset 0. Abandoned means the stop has already been reported,
// so the caller only has to return false.
enum class PacketOutcome { Flashed, StartOver, Abandoned };

// One flash packet with up to ten attempts, reconnecting after each failure;
// after the tenth the user decides.
PacketOutcome flashOnePacket(PanelUpdateRun& run, LoaderLine& line, const FlashPacket& packet,
                             std::uint32_t address) {
    for (int attempt = 1; attempt <= flashAttempts; ++attempt) {
        if (line.tryFlashPacket(packet))
            return PacketOutcome::Flashed;
        run.sink.log(MessageCatalogue::format(Msg::reconnectionAttemptLine, attempt, flashAttempts));
        // Also runs after the tenth failure, so the restart request below goes out on a line that
        // has just been reconnected.
        line.reconnect();
    }
    if (run.askYesNo(MessageCatalogue::text(Msg::applicationWriteRetryQuestion)) != Answer::Yes) {
        // The stop's result is dropped because this function answers with an outcome; flashWindow
        // turns Abandoned into false.
        run.stopInBootLoader(MessageCatalogue::format(Msg::fatalUpdateErrorAtAddress, address),
                             MessageCatalogue::text(Msg::errorCaption));
        return PacketOutcome::Abandoned;
    }
    // The request is the failed packet with address 1. Firmware addresses start at 0x4000, so
    // neither 1 nor the end packet's 0 can be mistaken for a data packet.
    line.requestRestart(readdressed(packet, restartRequestAddress));
    // Ten seconds for the restart before packet 0 is sent again.
    sleepMs(restartWaitMs);
    return PacketOutcome::StartOver;
}

// Step 18: the window in 1024 packets, from the start again whenever the user asks.
bool flashWindow(PanelUpdateRun& run, LoaderLine& line, FlashPacket& packet) {
    const FirmwareWindow& window = firmwareWindow();
    run.sink.setGauge(0);
    run.sink.setRange(static_cast<int>(window.size()));
    std::size_t offset = 0;
    while (offset < window.size()) {
        run.sink.setGauge(static_cast<int>(offset));
        run.sink.pumpEvents();
        // Offset 0x80 goes to panel address 0x4080, and the last offset, 0x1FF80, to 0x23F80.
        const auto address = static_cast<std::uint32_t>(firmwareWindowStart + offset);
        packet = flashPacket(address, std::span(window).subspan(offset).first<flashPacketDataSize>());
        switch (flashOnePacket(run, line, packet, address)) {
        case PacketOutcome::Flashed:
            offset += flashPacketDataSize;
            break;
        case PacketOutcome::StartOver:
            // Everything is sent again, including packets already accepted. The number of restarts
            // has no limit, but each one needs a Yes after ten failed attempts.
            offset = 0;
            break;
        case PacketOutcome::Abandoned:
            return false;
        }
    }
    return true;
}

} // namespace

// Steps 15 to 19.
bool transferFirmware(PanelUpdateRun& run) {
    if (!enterUpdateMode(run))
        return false;
    LoaderLine line(run.link, run.context.portNumber);
    if (!sendKernel(run, line))
        return false;
    run.logPhase(3);
    run.sink.pumpEvents();
    // The kernel was started by the last packet of sendKernel; it gets ten seconds before the
    // first flash packet.
    sleepMs(kernelStartupWaitMs);
    run.logPhase(4);
    run.sink.pumpEvents();

    FlashPacket packet{};
    if (!flashWindow(run, line, packet))
        return false;
    // The end packet carries the data of the last flash packet; the panel resets without a reply.
    line.sendEndPacket(readdressed(packet, endPacketAddress));
    return true;
}
