#pragma once

#include "images/firmware_image.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The kernel the panel's boot loader runs to take the flash: 40 packets of 64
// bytes for panel addresses 0x400..0xDFF.
inline constexpr std::uint16_t kernelLoadAddress = 0x400;
inline constexpr std::size_t kernelPacketDataSize = 64;
inline constexpr std::size_t kernelPacketCount = 40;
using KernelTransfer = std::array<std::uint8_t, kernelPacketDataSize * kernelPacketCount>;

// The 2048-byte boot kernel (zero-filled, the first 2047 bytes of the boot
// image from offset 0x400), followed by 512 bytes of the erased value 0xFF,
// which the boot image itself holds at those offsets.
KernelTransfer kernelTransferBytes(const FirmwareImage& bootImage);
