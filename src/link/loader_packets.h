#pragma once

#include <array>
#include <cstdint>
#include <span>

class PanelLink;

// Raw boot-loader packets, written straight to the serial port outside the
// frame protocol (no scramble byte, no frame checksum): the panel's and the
// modems' loaders take their kernel and their flash contents this way.
using KernelPacket = std::array<std::uint8_t, 66>; // address high, address low, 64 data bytes
using FlashPacket = std::array<std::uint8_t, 132>; // 32-bit address, MSB first, 128 data bytes

KernelPacket kernelPacket(std::uint16_t address, std::span<const std::uint8_t, 64> data);
FlashPacket flashPacket(std::uint32_t address, std::span<const std::uint8_t, 128> data);

// Sum modulo 256 of every byte of the packet (address and data): the byte the
// panel's loader answers a flash packet with.
std::uint8_t flashPacketSum(const FlashPacket& packet);

// One acknowledged packet: discard waiting input, write the packet, wait up to
// timeoutMs for one byte of any value; at most `attempts` times. 0 when a byte
// came back, 1 when every attempt failed.
int sendAcknowledgedPacket(PanelLink& link, std::span<const std::uint8_t> packet, unsigned timeoutMs,
                           int attempts);
