/*
 * Builds the boot loaders' packets, address first and most significant byte leading, and sends a
 * packet until one byte answers it or the attempts run out.
 */
#include "link/loader_packets.h"

#include "link/panel_link.h"
#include "link/support_trace.h"

#include <algorithm>
#include <numeric>

KernelPacket kernelPacket(std::uint16_t address, std::span<const std::uint8_t, 64> data) {
    KernelPacket packet{};
    packet[0] = static_cast<std::uint8_t>(address >> 8);
    packet[1] = static_cast<std::uint8_t>(address);
    std::copy(data.begin(), data.end(), packet.begin() + 2);
    return packet;
}

FlashPacket flashPacket(std::uint32_t address, std::span<const std::uint8_t, 128> data) {
    FlashPacket packet{};
    packet[0] = static_cast<std::uint8_t>(address >> 24);
    packet[1] = static_cast<std::uint8_t>(address >> 16);
    packet[2] = static_cast<std::uint8_t>(address >> 8);
    packet[3] = static_cast<std::uint8_t>(address);
    std::copy(data.begin(), data.end(), packet.begin() + 4);
    return packet;
}

std::uint8_t flashPacketSum(const FlashPacket& packet) {
    // The sum runs in unsigned int, where 132 bytes reach 33660 at most, and the cast keeps the
    // low eight bits: 300 becomes 44.
    return static_cast<std::uint8_t>(std::accumulate(packet.begin(), packet.end(), 0u));
}

int sendAcknowledgedPacket(PanelLink& link, std::span<const std::uint8_t> packet, unsigned timeoutMs,
                           int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const TraceAttempt traced(attempt + 1, attempts);
        // Any byte counts as the acknowledgement, so a late answer to an earlier attempt must not
        // be left waiting.
        link.discardInput();
        // A failed write uses up an attempt and skips the wait.
        if (link.writeRaw(packet.data(), packet.size()) != 0)
            continue;
        std::uint8_t acknowledgement = 0;
        if (link.readRaw(&acknowledgement, 1, timeoutMs) == 1)
            return 0;
    }
    return 1;
}
