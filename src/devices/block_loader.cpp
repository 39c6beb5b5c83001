/*
 * Loads a small kernel into a device over the bus, points the device's jump register at it and
 * sends the firmware block by block. Each step reports failure through its result, and
 * writeFirmwareBlocks also shows the user a message box. Between blocks the status register is
 * polled, so that the next block is not sent before the device has accepted the last.
 */
#include "devices/block_loader.h"
#include "text/message_ids.h"

#include <algorithm>
#include <array>

namespace {

// A device that keeps answering without ever accepting the block would
// otherwise hold the procedure for good; a block is programmed in far fewer reads.
constexpr int maxStatusPolls = 2000;

// False means either that a status read failed or that the polls ran out; the caller treats both
// as a lost status.
bool waitForBlockAccepted(BusUpdate& run, const BlockLoader& loader, int index) {
    for (int poll = 0; poll < maxStatusPolls; ++poll) {
        const auto status = readStatus(run, loader, index);
        if (!status)
            return false;
        if (*status == BlockStatus::blockAccepted)
            return true;
    }
    return false;
}

} // namespace

std::optional<std::uint8_t> readLoaderRelease(BusUpdate& run, int index) {
    const auto release = run.read(loaderReleaseAddress, 2, index);
    if (!release)
        return std::nullopt;
    return (*release)[0];
}

std::optional<std::uint8_t> readStatus(BusUpdate& run, const BlockLoader& loader, int index) {
    const auto status = run.read(loader.statusRegister, 1, index);
    if (!status)
        return std::nullopt;
    return (*status)[0];
}

bool writeBlockKernel(BusUpdate& run, const BlockLoader& loader, int index) {
    // The gauge serves only the link's next block operation, so it is attached right before the
    // write.
    run.sink.attachGauge();
    return run.write(std::span(loader.kernel.begin(), loader.kernel.end()), loader.kernelAddress, index);
}

bool setKernelJump(BusUpdate& run, const BlockLoader& loader, int index) {
    // The address goes high byte first: 0x1234 would be sent as 0x12, 0x34. The three bytes are
    // then read back, and success requires all of them to match.
    const std::array<std::uint8_t, 3> jump{0xCC, static_cast<std::uint8_t>(loader.kernelAddress >> 8),
                                           static_cast<std::uint8_t>(loader.kernelAddress & 0xFF)};
    if (!run.write(jump, loader.kernelJumpRegister, index))
        return false;
    const auto readBack = run.read(loader.kernelJumpRegister, jump.size(), index);
    return readBack && std::equal(jump.begin(), jump.end(), readBack->begin());
}

BlocksResult writeFirmwareBlocks(BusUpdate& run, const BlockLoader& loader, int index) {
    for (int block = 0; block < firmwareBlocks; ++block) {
        const FirmwareImage bytes = loader.image.window(block * loader.blockSize, loader.blockSize);
        // The target address rises by one per block, not by the block size: block 3 starts at
        // image offset 3 * blockSize but goes to firmwareBlockBase + 3. An image too short to fill
        // a block fails here before that block is sent.
        if (bytes.size() != loader.blockSize ||
            !run.write(std::span(bytes.begin(), bytes.end()), firmwareBlockBase + block, index)) {
            run.box(Msg::kernelWriteFailed);
            return BlocksResult::WriteFailed;
        }
        // No status is read after the final block, so Written tells that its write went through,
        // not that the device accepted it.
        if (block < firmwareBlocks - 1 && !waitForBlockAccepted(run, loader, index)) {
            run.box(Msg::fatalUpdateError);
            return BlocksResult::StatusLost;
        }
        run.sink.setGauge(block);
    }
    return BlocksResult::Written;
}
