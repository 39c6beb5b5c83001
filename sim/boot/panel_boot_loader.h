#pragma once

#include "sim/boot/boot_loader_config.h"
#include "sim/bytes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::boot {

// What the boot loader did, for assertions.
struct BootLoaderRecord {
    int updateModeRequests = 0;
    std::vector<std::uint32_t> kernelPackets; // addresses, in arrival order, answered or not
    int kernelStarts = 0;
    std::vector<std::uint32_t> flashPackets; // addresses, in arrival order, answered or not
    std::vector<std::uint32_t> refused;      // flash packets out of order or out of range
    int faultsApplied = 0;
    int restarts = 0;
    int endPackets = 0;
    int resets = 0; // completed: the new firmware runs
    bool hung = false;
};

// The panel's boot loader. The application hands over to it on the update
// mode command (bank 0, 0x4003); it keeps answering frames until the line
// carries something that is not a frame. Then, on raw packets: the kernel
// (40 packets of 64 bytes for 0x0400..0x0DFF, each answered with its sum),
// the start packet (answered; a kernel not complete hangs the panel), the
// flash in order from 0x4000 (each packet answered with its sum; a repeat of
// the last one is answered again), the restart request (answered; the
// flash is erased and starts over at 0x4000), the end packet (not answered;
// with the flash complete the panel resets into the new firmware after the
// reset delay). While it starts, restarts or resets it is deaf.
class PanelBootLoader {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::uint32_t kFlashStart = 0x4000;
    static constexpr std::uint32_t kFlashEnd = 0x24000;
    static constexpr std::uint32_t kKernelStart = 0x0400;
    static constexpr std::uint32_t kKernelEnd = 0x0E00;
    static constexpr std::size_t kKernelPacketSize = 66;
    static constexpr std::size_t kFlashPacketSize = 132;

    explicit PanelBootLoader(BootLoaderConfig config);

    const BootLoaderConfig& config() const { return config_; }

    // Whether the panel's memory keeps a write: hardware too small for the
    // current release loses what is written at bank 0, 0x1000.
    bool keepsWrite(int bank, std::uint32_t address) const;

    // The application took the update mode command.
    void requestUpdateMode();
    // Between the command and the loader's first packet, frames still reach the application.
    bool updateRequested() const { return state_ == State::UpdateRequested; }
    // The loader owns the line: every byte is its input.
    bool ownsLine() const { return state_ != State::Application && state_ != State::UpdateRequested; }
    // The first byte of a request that is not a frame: the loader takes the line from here on.
    void takeLine();

    // Moves the timed states on; true once when the panel has just reset into the new firmware.
    bool advance(Clock::time_point now);

    struct Reply {
        std::uint8_t byte;
        std::size_t packetSize; // of the packet it answers, for pacing
    };
    // Bytes from the line; the replies due, in order. Notes for the trace go
    // to `notes`. Stops after a packet that starts a wait (`consumed` tells
    // how far), so that the caller can let the wait end first.
    std::vector<Reply> receive(const std::uint8_t* data, std::size_t count, Clock::time_point now,
                               std::vector<std::string>& notes, std::size_t& consumed);
    // Bytes still missing to complete the packet being received (its full size when none is).
    std::size_t bytesWanted() const;
    bool midPacket() const { return !packet_.empty(); }

    // Flash contents at panel addresses 0..0x23FFF (the kernel at 0x0400..0x0DFF),
    // as received (stored form); erased bytes are 0xFF.
    Bytes flash(std::uint32_t address, std::size_t length) const;
    const BootLoaderRecord& record() const { return record_; }

  private:
    enum class State {
        Application,
        UpdateRequested,
        Kernel,
        KernelStarting,
        Flashing,
        Restarting,
        Resetting,
        Hung
    };

    std::optional<Reply> handlePacket(Clock::time_point now, std::vector<std::string>& notes);
    std::optional<Reply> kernelPacket(std::uint32_t address, std::vector<std::string>& notes);
    std::optional<Reply> flashPacket(std::uint32_t address, Clock::time_point now,
                                     std::vector<std::string>& notes);
    std::optional<PacketFaultKind> faultFor(PacketKind kind, std::uint32_t address);
    std::size_t packetSize() const;
    void hang(const std::string& why, std::vector<std::string>& notes);

    BootLoaderConfig config_;
    std::vector<int> faultUses_;
    State state_ = State::Application;
    State afterWait_ = State::Application;
    Clock::time_point waitEnd_{};
    Bytes packet_;
    Clock::time_point lastByte_{};
    Bytes flash_;
    std::vector<bool> kernelReceived_;
    std::uint32_t nextFlashAddress_ = kFlashStart;
    BootLoaderRecord record_;
};

} // namespace sim::boot
