#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The byte-level rules of the panel's frame protocol, shared by the serial
// and the LAN transports. No I/O here.

inline constexpr std::size_t frameHeaderSize = 8;
using FrameHeader = std::array<std::uint8_t, frameHeaderSize>;

// Bank numbers with a fixed meaning; 1 to 253 reach a device class through the panel.
inline constexpr std::uint8_t registerBank = 0;
inline constexpr std::uint8_t voiceMemoryBank = 254;
inline constexpr std::uint8_t panelMemoryBank = 255;

enum class FrameDirection { Read, Write };

// Sum of the bytes modulo 256.
std::uint8_t byteSum(std::span<const std::uint8_t> bytes);

// The 8-byte header of a read or write frame: command, page (address bits
// 16-23 for banks 254 and 255), bank byte, address and length most
// significant byte first, then the sum of bytes 0-6.
FrameHeader buildFrameHeader(FrameDirection direction, std::uint32_t address, std::uint16_t length,
                             std::uint8_t bank, std::uint8_t page);

// The header of an extended read: 0x30, device, brandPage + 6, address bits
// 8-15, 0-7, 16-23, the byte count asked, then the sum of bytes 0-6.
FrameHeader buildExtendedReadHeader(std::uint32_t address, std::uint8_t askedLength, std::uint8_t device,
                                    std::uint8_t brandPage);

// Bytes an extended read asks for beyond those it keeps (discarded from the front of the answer).
inline constexpr std::size_t extendedReadPreamble = 8;

// The link scramble. Outgoing byte i (counted over header and data) becomes
// key ^ (byte ^ (i + A)) with the position scramble on, key ^ byte without;
// incoming byte j (counted over the reply) is undone in the reverse order with B.
void scrambleRequest(std::span<std::uint8_t> bytes, std::uint8_t key, bool positionScramble);
void unscrambleReply(std::span<std::uint8_t> bytes, std::uint8_t key, bool positionScramble);
