#pragma once

#include "devices/bus_update.h"

#include <cstdint>
#include <optional>

// The loader of sirens and bus isolators: a kernel written to RAM, a jump to
// it, and the firmware written in 128 numbered blocks, each acknowledged
// through a status register.
struct BlockLoader {
    std::uint16_t statusRegister;
    std::uint16_t kernelAddress;
    std::uint16_t kernelJumpRegister;
    std::uint32_t blockSize;
    const FirmwareImage& kernel;
    const FirmwareImage& image;
};

namespace BlockStatus {
inline constexpr std::uint8_t idle = 0x00;
inline constexpr std::uint8_t loaderReady = 0x10;
inline constexpr std::uint8_t blockAccepted = 0x12;
} // namespace BlockStatus

inline constexpr std::uint16_t loaderReleaseAddress = 0x8080;
// Block b of the firmware goes to this address + b.
inline constexpr std::uint16_t firmwareBlockBase = 0x8000;
inline constexpr int firmwareBlocks = 128;

// The device's loader release code R; nothing when it cannot be read.
std::optional<std::uint8_t> readLoaderRelease(BusUpdate& run, int index);
std::optional<std::uint8_t> readStatus(BusUpdate& run, const BlockLoader& loader, int index);
// The kernel, with the gauge following its frames.
bool writeBlockKernel(BusUpdate& run, const BlockLoader& loader, int index);
// Writes 0xCC and the kernel address to the jump register and reads them back.
bool setKernelJump(BusUpdate& run, const BlockLoader& loader, int index);

enum class BlocksResult { Written, WriteFailed, StatusLost };
// The 128 blocks, waiting after each but the last for the device to accept it.
// A failed write shows box 85; a status that cannot be read shows box 87.
BlocksResult writeFirmwareBlocks(BusUpdate& run, const BlockLoader& loader, int index);
