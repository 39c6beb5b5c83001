/*
 * Decides, for each stretch of incoming bytes, whether the boot loader or the normal frame
 * handling gets them. routeLineInput does this for the serial line and passes frames to the
 * session itself; bootLoaderExchange does it for one request and leaves frames to its caller. Both
 * first settle a reset that is due, because the loader keeps no timer and moves on only when
 * called.
 */
#include "sim/boot/line_router.h"

#include "src/images/device_secrets.h"

#include <array>
#include <chrono>

namespace sim::boot {
namespace {

// The byte is tried with the link key removed, and again with the position scramble's constant
// removed as well. With key 0x45, wire byte 0x55 becomes 0x10 and counts as a frame.
bool opensWithFrameCommand(std::uint8_t wireByte, std::uint8_t key) {
    constexpr std::array<std::uint8_t, 5> commands{0x00, 0x01, 0x10, 0x11, 0x30};
    const std::uint8_t plain = wireByte ^ key;
    const std::uint8_t positionScrambled = plain ^ device_secrets::positionScrambleA;
    for (std::uint8_t command : commands)
        if (plain == command || positionScrambled == command)
            return true;
    return false;
}

// Gives the loader its bytes; the new firmware starts when a reset has just completed.
std::vector<PanelBootLoader::Reply> feedLoader(Panel& panel, const std::uint8_t* data, std::size_t count,
                                               std::vector<std::string>& notes, std::size_t& consumed) {
    PanelBootLoader& loader = panel.bootLoader();
    const auto now = PanelBootLoader::Clock::now();
    // This must come before receive(), which also calls advance() but drops its result; the end of
    // a reset would then pass without the new firmware being started.
    if (loader.advance(now))
        panel.startNewFirmware();
    return loader.receive(data, count, now, notes, consumed);
}

void startNewFirmwareWhenDue(Panel& panel, Trace& trace) {
    if (panel.bootLoader().advance(PanelBootLoader::Clock::now())) {
        panel.startNewFirmware();
        trace.note("panel reset: release 5.1 runs");
    }
}

} // namespace

std::vector<Outgoing> routeLineInput(Panel& panel, FrameSession& session, Trace& trace,
                                     const std::uint8_t* data, std::size_t count, int hostBaud) {
    PanelBootLoader& loader = panel.bootLoader();
    startNewFirmwareWhenDue(panel, trace);
    std::vector<Outgoing> out;
    std::size_t i = 0;
    while (i < count) {
        if (loader.ownsLine()) {
            std::vector<std::string> notes;
            std::size_t consumed = 0;
            for (const auto& reply : feedLoader(panel, data + i, count - i, notes, consumed))
                out.push_back({Bytes{reply.byte}, panel.baud(), reply.packetSize});
            for (const std::string& note : notes)
                trace.note(note);
            // With a reset delay of 0 the reset is already over here, so bytes after the end
            // packet in the same chunk can go to the new firmware.
            startNewFirmwareWhenDue(panel, trace);
            // The loader takes at least one byte per call, so the loop always moves on. It may
            // stop early when a packet changes its state, and the rest is then routed afresh.
            i += consumed;
            continue;
        }
        if (loader.updateRequested() && !session.expectsQuiet() &&
            !opensWithFrameCommand(data[i], panel.linkKey())) {
            // No byte is consumed here; the same one is looked at again now that the loader has
            // the line.
            loader.takeLine();
            trace.note("boot loader takes the line");
            continue;
        }
        // Byte by byte while the loader may take over, so that it sees where a request starts.
        const std::size_t step = loader.updateRequested() ? 1 : count - i;
        auto actions = session.receive(data + i, step, hostBaud);
        out.insert(out.end(), actions.begin(), actions.end());
        i += step;
    }
    return out;
}

std::optional<Bytes> bootLoaderExchange(Panel& panel, std::mutex& panelMutex, const Bytes& first,
                                        const std::function<Bytes(std::size_t)>& readMore) {
    std::vector<std::string> notes;
    std::vector<PanelBootLoader::Reply> replies;
    std::size_t wanted = 0;
    {
        std::lock_guard lock(panelMutex);
        PanelBootLoader& loader = panel.bootLoader();
        if (loader.advance(PanelBootLoader::Clock::now()))
            panel.startNewFirmware();
        if (loader.updateRequested() && !first.empty() && !opensWithFrameCommand(first[0], panel.linkKey()))
            loader.takeLine();
        if (!loader.ownsLine())
            return std::nullopt;
        std::size_t consumed = 0;
        replies = feedLoader(panel, first.data(), first.size(), notes, consumed);
        // When the first bytes end inside a packet, this is what it still lacks: 7 bytes of a
        // 66-byte kernel packet leave 59.
        wanted = loader.midPacket() ? loader.bytesWanted() : 0;
    }
    if (wanted > 0) {
        // Read without holding the mutex, so that waiting for the transport does not block other
        // users of the panel. If the rest takes longer than the loader's packet gap, the loader
        // drops the first part.
        const Bytes rest = readMore(wanted);
        std::lock_guard lock(panelMutex);
        std::size_t consumed = 0;
        auto more = feedLoader(panel, rest.data(), rest.size(), notes, consumed);
        replies.insert(replies.end(), more.begin(), more.end());
    }
    Bytes out;
    for (const auto& reply : replies)
        out.push_back(reply.byte);
    return out;
}

} // namespace sim::boot
