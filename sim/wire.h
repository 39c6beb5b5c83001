#pragma once

#include "sim/bytes.h"

#include <cstdint>
#include <optional>

// The panel's side of the framed link: how it reads the 8-byte request
// header, undoes the link scramble on requests and applies it to replies.
namespace sim::wire {

constexpr std::size_t kHeaderSize = 8;

enum class Command : std::uint8_t {
    Read = 0x00,         // banks 0, 254, 255
    Write = 0x01,        // banks 0, 254, 255
    DeviceRead = 0x10,   // banks 1 to 253
    DeviceWrite = 0x11,  // banks 1 to 253
    ExtendedRead = 0x30, // 24-bit address, device byte
};

enum class Kind { Read, Write, ExtendedRead };

// A request as the panel understood it, in the host's terms (bank 0..255, full address).
struct Request {
    Command command;
    Kind kind;
    int bank;
    std::uint8_t page;     // page or device byte; for banks 254 and 255 the address's bits 16-23
    std::uint32_t address; // 16 bits for bank 0 and devices, 24 bits for banks 254, 255 and extended reads
    std::uint16_t length;  // data bytes asked or carried (extended reads: including the 8 discarded)
    Bytes data;            // write data, unscrambled
    bool positionScrambled = false;
};

// Decodes an unscrambled header; nullopt when its checksum is wrong or it is no request the panel knows.
std::optional<Request> decodeHeader(const std::uint8_t* header);

// Bytes of data that follow the header on the wire.
inline std::size_t dataLength(const Request& r) {
    return r.kind == Kind::Write ? r.length : 0;
}

// The scramble of one direction of one frame: the brand's link key, and
// optionally the position scramble used by the host's debug page.
struct Scramble {
    std::uint8_t key;
    bool position;

    // Request byte i (counted over header and data) as received -> plain.
    std::uint8_t requestByte(std::uint8_t received, std::size_t i) const;
    // Plain reply -> bytes to send (reply byte j counted from 0).
    Bytes reply(const Bytes& plain) const;
};

} // namespace sim::wire
