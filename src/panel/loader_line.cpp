/*
 * Carries raw packets to a boot loader over one of two transports, chosen in each call by
 * overLan(). Serial bytes go through link_ and network bytes through lanLink(), but opening and
 * closing go through link_ for both. Kernel packets come with retries on the serial side, whereas
 * tryFlashPacket makes a single attempt and leaves it to the caller to reconnect and repeat.
 */
#include "panel/loader_line.h"

#include "app/clock.h"
#include "link/lan_link.h"
#include "link/panel_link.h"

namespace {

constexpr unsigned kernelReplyTimeoutMs = 200;
constexpr int kernelSerialAttempts = 10;
constexpr unsigned flashReplyTimeoutMs = 1000;
constexpr long lanReplyTimeoutUs = 2'000'000;
constexpr unsigned serialReconnectPauseMs = 200;
constexpr unsigned lanReconnectPauseMs = 6000;
// The LAN's restart request: the board needs time before and after the reconnection.
constexpr unsigned lanRestartSettleMs = 8000;
constexpr unsigned lanRestartReopenPauseMs = 1000;
constexpr unsigned lanRestartAfterOpenMs = 3000;
constexpr unsigned lanRestartSendPauseMs = 100;
constexpr int lanRestartAttempts = 4;

} // namespace

bool LoaderLine::overLan() const {
    return link_.lanMode();
}

int LoaderLine::lanExchange(const std::uint8_t* bytes, std::size_t count) {
    LanLink& lan = lanLink();
    // A short send and a missing reply both end as -1, a value outside the byte range, so neither
    // can pass for a received 0 or 0xFF.
    if (lan.sendRaw(bytes, count) != static_cast<long>(count))
        return -1;
    std::uint8_t reply = 0;
    return lan.receive(&reply, 1, lanReplyTimeoutUs) == 1 ? reply : -1;
}

bool LoaderLine::sendKernelPacket(const KernelPacket& packet) {
    if (!overLan())
        return sendAcknowledgedPacket(link_, packet, kernelReplyTimeoutMs, kernelSerialAttempts) == 0;
    lanExchange(packet.data(), packet.size());
    return true;
}

bool LoaderLine::tryFlashPacket(const FlashPacket& packet) {
    const int expected = flashPacketSum(packet);
    if (overLan())
        return lanExchange(packet.data(), packet.size()) == expected;
    // Bytes left from an earlier attempt are dropped first; otherwise a late answer could be taken
    // for this packet's sum.
    link_.discardInput();
    if (link_.writeRaw(packet.data(), packet.size()) != 0)
        return false;
    std::uint8_t reply = 0;
    return link_.readRaw(&reply, 1, flashReplyTimeoutMs) == 1 && reply == expected;
}

void LoaderLine::forgetGreetingAfterUnlock() {
    // An unlocked newer board takes no greeting on its next connections.
    LanLink& lan = lanLink();
    if (lan.unlocked())
        lan.setBoard(lan.host(), lan.port(), "");
}

void LoaderLine::reconnect() {
    link_.close();
    if (overLan()) {
        sleepMs(lanReconnectPauseMs);
        // Must come before the open below, which is the next connection the setting is meant for.
        forgetGreetingAfterUnlock();
    } else {
        sleepMs(serialReconnectPauseMs);
    }
    link_.open(portNumber_);
}

void LoaderLine::requestRestart(const FlashPacket& packet) {
    if (!overLan()) {
        link_.writeRaw(packet.data(), packet.size());
        return;
    }
    // The fixed waits up to the first send add up to 8 + 1 + 3 = 12 seconds, not counting the open
    // itself.
    sleepMs(lanRestartSettleMs);
    link_.close();
    sleepMs(lanRestartReopenPauseMs);
    forgetGreetingAfterUnlock();
    link_.open(portNumber_);
    sleepMs(lanRestartAfterOpenMs);
    LanLink& lan = lanLink();
    // One byte of whatever value ends the loop. With no answer it takes about 4 * (0.1 + 2) = 8.4
    // seconds and then returns without telling the caller.
    for (int attempt = 0; attempt < lanRestartAttempts; ++attempt) {
        lan.sendRaw(packet.data(), packet.size());
        sleepMs(lanRestartSendPauseMs);
        std::uint8_t reply = 0;
        if (lan.receive(&reply, 1, lanReplyTimeoutUs) == 1)
            break;
    }
}

void LoaderLine::sendEndPacket(const FlashPacket& packet) {
    if (overLan())
        lanLink().sendRaw(packet.data(), packet.size());
    else
        link_.writeRaw(packet.data(), packet.size());
}
