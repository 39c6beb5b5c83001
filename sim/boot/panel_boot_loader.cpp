/*
 * Emulates the panel's boot loader as a state machine: an update request, the kernel upload, the
 * kernel's start, flashing, then a reset back to the application. receive() gathers bytes into
 * packets of the size the state calls for, and handlePacket() passes each full one to
 * kernelPacket() or flashPacket(), which consult the configured faults before acting. Waits have
 * no timer: they end when advance() is called late enough. A protocol error that hangs the loader
 * is final, as no method here leaves that state.
 */
#include "sim/boot/panel_boot_loader.h"

#include <algorithm>
#include <cstdio>

namespace sim::boot {
namespace {

// A packet whose bytes stop coming for this long is dropped.
constexpr std::chrono::milliseconds kPacketGap{50};
constexpr std::uint32_t kKernelStartAddress = 0x0000;
// Equal to the kernel start address; the state tells them apart, as kernel packets carry two
// address bytes and flash packets four.
constexpr std::uint32_t kEndAddress = 0x00000000;
constexpr std::uint32_t kRestartAddress = 0x00000001;
constexpr std::size_t kKernelData = 64;
constexpr std::size_t kFlashData = 128;
constexpr std::uint8_t kErased = 0xFF;

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", address);
    return text;
}

} // namespace

PanelBootLoader::PanelBootLoader(BootLoaderConfig config)
    : config_(std::move(config)), faultUses_(config_.faults.size(), 0), flash_(kFlashEnd, kErased),
      kernelReceived_((kKernelEnd - kKernelStart) / kKernelData, false) {}

// Only the one write that the capacity check reads back is lost; other addresses and banks keep
// theirs even on small hardware.
bool PanelBootLoader::keepsWrite(int bank, std::uint32_t address) const {
    constexpr std::uint32_t kCapacityCheckAddress = 0x1000;
    return !(config_.smallMemory && bank == 0 && address == kCapacityCheckAddress);
}

// Every request is counted, but one that comes during an update does not disturb its progress.
void PanelBootLoader::requestUpdateMode() {
    ++record_.updateModeRequests;
    if (state_ == State::Application)
        state_ = State::UpdateRequested;
}

void PanelBootLoader::takeLine() {
    if (state_ == State::UpdateRequested)
        state_ = State::Kernel;
}

// Returns true only when a reset has just ended, and only once, so the caller must act on it by
// starting the new firmware. The ends of the other waits return false. A wait of 0 ms is over at
// the next call.
bool PanelBootLoader::advance(Clock::time_point now) {
    const bool waiting =
        state_ == State::KernelStarting || state_ == State::Restarting || state_ == State::Resetting;
    if (!waiting || now < waitEnd_)
        return false;
    const bool reset = state_ == State::Resetting;
    state_ = afterWait_;
    packet_.clear();
    if (reset)
        ++record_.resets;
    return reset;
}

std::size_t PanelBootLoader::packetSize() const {
    return state_ == State::Kernel ? kKernelPacketSize : kFlashPacketSize;
}

// Never zero between calls, since receive() empties the packet as soon as it is full.
std::size_t PanelBootLoader::bytesWanted() const {
    return packetSize() - packet_.size();
}

void PanelBootLoader::hang(const std::string& why, std::vector<std::string>& notes) {
    state_ = State::Hung;
    record_.hung = true;
    notes.push_back("boot loader hangs: " + why);
}

std::vector<PanelBootLoader::Reply> PanelBootLoader::receive(const std::uint8_t* data, std::size_t count,
                                                             Clock::time_point now,
                                                             std::vector<std::string>& notes,
                                                             std::size_t& consumed) {
    std::vector<Reply> replies;
    advance(now);
    // The gap is measured between calls, as all bytes of one call share the same time. If 30 of 66
    // bytes arrive and the next call comes 60 ms later, the 30 are dropped and a new packet
    // begins.
    if (!packet_.empty() && now - lastByte_ > kPacketGap) {
        notes.push_back("boot loader: incomplete packet of " + std::to_string(packet_.size()) +
                        " bytes dropped");
        packet_.clear();
    }
    lastByte_ = now;
    // Bytes swallowed while deaf count as consumed. After a packet that changes the state,
    // consumed can be below count: a kernel start packet of 66 bytes with 10 more behind it stops
    // at 66 and leaves those 10 to the caller.
    for (consumed = 0; consumed < count;) {
        const std::uint8_t byte = data[consumed++];
        if (state_ != State::Kernel && state_ != State::Flashing)
            continue; // deaf while it starts, restarts, resets or hangs
        packet_.push_back(byte);
        if (packet_.size() < packetSize())
            continue;
        if (auto reply = handlePacket(now, notes))
            replies.push_back(*reply);
        packet_.clear();
        // What follows a packet that changed the state is for the next state.
        if (state_ != State::Kernel && state_ != State::Flashing)
            break;
    }
    return replies;
}

// The first fitting fault with uses left wins, and a spent one lets later entries have their turn.
// With a noReply and then a wrongSum for flash packets, each with count 1, the first packet is
// ignored, the second gets a wrong sum and the third is normal.
std::optional<PacketFaultKind> PanelBootLoader::faultFor(PacketKind kind, std::uint32_t address) {
    for (std::size_t i = 0; i < config_.faults.size(); ++i) {
        const PacketFault& fault = config_.faults[i];
        if (fault.packet != kind || (fault.address && *fault.address != address))
            continue;
        if (fault.count >= 0 && faultUses_[i] >= fault.count)
            continue;
        ++faultUses_[i];
        ++record_.faultsApplied;
        return fault.kind;
    }
    return std::nullopt;
}

std::optional<PanelBootLoader::Reply> PanelBootLoader::handlePacket(Clock::time_point now,
                                                                    std::vector<std::string>& notes) {
    if (state_ == State::Kernel) {
        // The address is sent high byte first: 0x04 0x40 is 0x0440.
        const std::uint32_t address = static_cast<std::uint32_t>(packet_[0]) << 8 | packet_[1];
        return kernelPacket(address, notes);
    }
    const std::uint32_t address = static_cast<std::uint32_t>(packet_[0]) << 24 |
                                  static_cast<std::uint32_t>(packet_[1]) << 16 |
                                  static_cast<std::uint32_t>(packet_[2]) << 8 | packet_[3];
    return flashPacket(address, now, notes);
}

std::optional<PanelBootLoader::Reply> PanelBootLoader::kernelPacket(std::uint32_t address,
                                                                    std::vector<std::string>& notes) {
    const PacketKind kind = address == kKernelStartAddress ? PacketKind::KernelStart : PacketKind::Kernel;
    // Recorded before the fault and range checks, so the list also holds packets that were
    // ignored.
    record_.kernelPackets.push_back(address);
    const auto fault = faultFor(kind, address);
    // Leaves before anything is stored, so the host has to send the packet again or the kernel
    // stays incomplete.
    if (fault == PacketFaultKind::NoReply) {
        notes.push_back("boot loader: kernel packet " + hexAddress(address) + " fault noReply");
        return std::nullopt;
    }
    if (kind == PacketKind::KernelStart) {
        if (!std::all_of(kernelReceived_.begin(), kernelReceived_.end(), [](bool b) { return b; })) {
            hang("kernel started before it was complete", notes);
            return std::nullopt;
        }
        ++record_.kernelStarts;
        notes.push_back("boot loader: kernel started");
        afterWait_ = State::Flashing;
        // receive() has just set lastByte_ to the current time, so the wait runs from this packet.
        waitEnd_ = lastByte_ + std::chrono::milliseconds(config_.kernelStartMs);
        state_ = State::KernelStarting;
    } else if (address >= kKernelStart && address < kKernelEnd &&
               (address - kKernelStart) % kKernelData == 0) {
        // Skips the two address bytes. Kernel packets may come in any order, because each sets its
        // own flag: 0x0440 is the second block, index 1.
        std::copy(packet_.begin() + 2, packet_.end(), flash_.begin() + address);
        kernelReceived_[(address - kKernelStart) / kKernelData] = true;
    } else {
        notes.push_back("boot loader: kernel packet " + hexAddress(address) + " outside the kernel ignored");
        return std::nullopt;
    }
    // The sum covers the address bytes as well as the data. A wrongSum fault changes only the
    // reply; the packet has been carried out.
    std::uint8_t sum = sum8(packet_);
    if (fault == PacketFaultKind::WrongSum)
        ++sum;
    return Reply{sum, kKernelPacketSize};
}

std::optional<PanelBootLoader::Reply>
PanelBootLoader::flashPacket(std::uint32_t address, Clock::time_point now, std::vector<std::string>& notes) {
    const PacketKind kind = address == kEndAddress       ? PacketKind::End
                            : address == kRestartAddress ? PacketKind::Restart
                                                         : PacketKind::Flash;
    record_.flashPackets.push_back(address);
    const auto fault = faultFor(kind, address);
    if (fault == PacketFaultKind::NoReply) {
        notes.push_back("boot loader: flash packet " + hexAddress(address) + " fault noReply");
        return std::nullopt;
    }
    if (kind == PacketKind::End) {
        ++record_.endPackets;
        // The mark reaches kFlashEnd only after the last block was accepted, so a single missing
        // block makes the end packet hang the loader. A successful end packet gets no reply
        // either.
        if (nextFlashAddress_ != kFlashEnd) {
            hang("end packet with the flash incomplete at " + hexAddress(nextFlashAddress_), notes);
            return std::nullopt;
        }
        notes.push_back("boot loader: flash complete, reset");
        afterWait_ = State::Application;
        waitEnd_ = now + std::chrono::milliseconds(config_.resetDelayMs);
        state_ = State::Resetting;
        return std::nullopt;
    }
    if (kind == PacketKind::Restart) {
        ++record_.restarts;
        notes.push_back("boot loader: restart, flash erased");
        // The erase starts at kFlashStart, so the kernel stored below it survives and flashing can
        // resume without a new upload.
        std::fill(flash_.begin() + kFlashStart, flash_.end(), kErased);
        nextFlashAddress_ = kFlashStart;
        afterWait_ = State::Flashing;
        waitEnd_ = now + std::chrono::milliseconds(config_.restartMs);
        state_ = State::Restarting;
    } else {
        // Blocks must come in order, but the latest may be sent again, for instance after a wrong
        // sum. With the mark at 0x4080, both 0x4080 and 0x4000 are accepted, and the repeat does
        // not move the mark. The lower bound matters right after a restart, when 0x3F80 would
        // otherwise pass as a repeat.
        const bool next = address == nextFlashAddress_ && address < kFlashEnd;
        const bool repeat = address + kFlashData == nextFlashAddress_ && address >= kFlashStart;
        if (!next && !repeat) {
            record_.refused.push_back(address);
            notes.push_back("boot loader: flash packet " + hexAddress(address) + " refused, expected " +
                            hexAddress(nextFlashAddress_));
            return std::nullopt;
        }
        std::copy(packet_.begin() + 4, packet_.end(), flash_.begin() + address);
        if (next)
            nextFlashAddress_ += kFlashData;
    }
    std::uint8_t sum = sum8(packet_);
    if (fault == PacketFaultKind::WrongSum)
        ++sum;
    return Reply{sum, kFlashPacketSize};
}

Bytes PanelBootLoader::flash(std::uint32_t address, std::size_t length) const {
    // Starts out as erased bytes, so a range reaching past the end of the flash reads as 0xFF
    // there.
    Bytes out(length, kErased);
    for (std::size_t i = 0; i < length; ++i)
        if (address + i < flash_.size())
            out[i] = flash_[address + i];
    return out;
}

} // namespace sim::boot
