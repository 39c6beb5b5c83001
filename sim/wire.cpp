/*
 * Turns header bytes into a request in the host's terms, and takes the link's XOR scramble off
 * requests or puts it on replies. The scramble must come off the header before decodeHeader runs,
 * since the checksum is compared over plain bytes.
 */
#include "sim/wire.h"

#include "src/images/device_secrets.h"

namespace sim::wire {

std::optional<Request> decodeHeader(const std::uint8_t* h) {
    if (sum8(h, 7) != h[7])
        return std::nullopt;
    Request r{};
    r.command = static_cast<Command>(h[0]);
    r.page = h[1];
    r.address = static_cast<std::uint32_t>(h[3] << 8 | h[4]);
    r.length = static_cast<std::uint16_t>(h[5] << 8 | h[6]);
    switch (h[0]) {
    case 0x00:
    case 0x01:
        r.kind = h[0] == 0x00 ? Kind::Read : Kind::Write;
        if (h[2] == 0) {
            r.bank = 0;
        } else if (h[2] == 1 || h[2] == 2) {
            r.bank = h[2] == 1 ? 255 : 254;
            // The page byte becomes the address's top byte: page 0x41 with address 0xFFF0 gives
            // 0x41FFF0.
            r.address |= static_cast<std::uint32_t>(h[1]) << 16;
        } else {
            return std::nullopt;
        }
        return r;
    case 0x10:
    case 0x11:
        r.kind = h[0] == 0x10 ? Kind::Read : Kind::Write;
        if (h[2] > 252)
            return std::nullopt;
        // Device byte 0 is bank 1 and 252 is bank 253, so a device never lands on 254 or 255.
        r.bank = h[2] + 1;
        return r;
    case 0x30:
        r.kind = Kind::ExtendedRead;
        if (h[2] > 252)
            return std::nullopt;
        r.bank = h[2] + 1;
        r.address = static_cast<std::uint32_t>(h[5] << 16 | h[3] << 8 | h[4]);
        r.length = h[6];
        return r;
    default:
        return std::nullopt;
    }
}

std::uint8_t Scramble::requestByte(std::uint8_t received, std::size_t i) const {
    std::uint8_t plain = received ^ key;
    // The cast keeps eight bits, so the position pattern repeats every 256 bytes.
    if (position)
        plain ^= static_cast<std::uint8_t>(i + device_secrets::positionScrambleA);
    return plain;
}

Bytes Scramble::reply(const Bytes& plain) const {
    Bytes out(plain);
    for (std::size_t j = 0; j < out.size(); ++j) {
        if (position)
            out[j] ^= static_cast<std::uint8_t>(j + device_secrets::positionScrambleB);
        out[j] ^= key;
    }
    return out;
}

} // namespace sim::wire
