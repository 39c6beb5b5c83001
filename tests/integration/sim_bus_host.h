#pragma once

// Hand-built device frames for the simulated bus devices, as the host sends them through the panel.
#include "images/device_secrets.h"
#include "sim/bus/inspection.h"
#include "support/sim_running.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace simbus {

using namespace std::chrono_literals;
using simhost::Bytes;

inline constexpr std::uint8_t kBrevano = device_secrets::linkKeys[1];
// Past the simulator's quiet gap, short of a host time-out: no answer by then is silence.
inline constexpr auto kSilence = 250ms;

// Brevano banks.
inline constexpr int kReaders = 0x41;
inline constexpr int kKeypads = 0x42;
inline constexpr int kExpanders = 0x43;
inline constexpr int kGsm = 0x47;
inline constexpr int kPowerCard = 75;
inline constexpr int kSirens = 69;
inline constexpr int kIsolators = 70;

inline Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The acknowledge came and was the data's sum.
inline bool write(RunningSim& r, int bank, std::uint8_t page, std::uint16_t address, const Bytes& data) {
    const Bytes request = simhost::join(simhost::header(0x11, page, static_cast<std::uint8_t>(bank - 1),
                                                        address, static_cast<std::uint16_t>(data.size())),
                                        data);
    return simhost::exchange(*r.port, request, 1, kBrevano, false, kSilence) == Bytes{simhost::sum(data)};
}

// The data, or nullopt when the device stayed silent or the sum was wrong.
inline std::optional<Bytes> read(RunningSim& r, int bank, std::uint8_t page, std::uint16_t address,
                                 std::uint16_t length) {
    const Bytes reply = simhost::exchange(
        *r.port, simhost::header(0x10, page, static_cast<std::uint8_t>(bank - 1), address, length),
        length + 1u, kBrevano, false, kSilence);
    if (reply.size() != length + 1u)
        return std::nullopt;
    Bytes data(reply.begin(), reply.end() - 1);
    if (simhost::sum(data) != reply.back())
        return std::nullopt;
    return data;
}

inline bool panelCommand(RunningSim& r, std::uint16_t address) {
    const Bytes request = simhost::join(simhost::header(0x01, 0, 0, address, 2), {0, 0});
    return simhost::exchange(*r.port, request, 1, kBrevano) == Bytes{0x00};
}
inline bool stopBus(RunningSim& r) {
    return panelCommand(r, 0x4007);
}
inline bool startBus(RunningSim& r) {
    return panelCommand(r, 0x4008);
}

// Writes `data` to consecutive addresses in frames of `frame` bytes; false at the first unanswered frame.
inline bool writeBlock(RunningSim& r, int bank, std::uint8_t page, std::uint32_t address, const Bytes& data,
                       std::size_t frame) {
    for (std::size_t at = 0; at < data.size(); at += frame) {
        const std::size_t n = std::min(frame, data.size() - at);
        if (!write(r, bank, page, static_cast<std::uint16_t>(address + at),
                   Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                         data.begin() + static_cast<std::ptrdiff_t>(at + n))))
            return false;
    }
    return true;
}

// Bytes that differ from address to address, so that a misplaced frame shows.
inline Bytes pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7u + seed + i / 251u) & 0xFF);
    return bytes;
}

inline sim::bus::KernelLoaderDevice loaderDevice(RunningSim& r, int bank, std::uint8_t page) {
    return sim::bus::kernelLoaderDevice(r.sim, bank, page).value();
}

} // namespace simbus
