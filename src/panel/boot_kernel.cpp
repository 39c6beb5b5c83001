/*
 * Lays out the boot kernel and its 0xFF tail in one buffer of fixed size for the packet transfer.
 */
#include "panel/boot_kernel.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kernelImageOffset = 0x400;
constexpr std::size_t bootKernelSize = 2048;
constexpr std::size_t bootKernelBytesCopied = bootKernelSize - 1;
constexpr std::uint8_t erasedByte = 0xFF;

} // namespace

KernelTransfer kernelTransferBytes(const FirmwareImage& bootImage) {
    // The zero fill decides byte 2047, which the copy of 2047 bytes does not reach.
    KernelTransfer bytes{};
    std::fill(bytes.begin() + bootKernelSize, bytes.end(), erasedByte);
    const FirmwareImage kernel = bootImage.window(kernelImageOffset, bootKernelBytesCopied);
    std::copy(kernel.begin(), kernel.end(), bytes.begin());
    return bytes;
}
