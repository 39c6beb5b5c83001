#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sim::boot {

// The raw packets the panel's boot loader takes.
enum class PacketKind {
    Kernel,      // 66 bytes at 0x0400..0x0DFF
    KernelStart, // 66 bytes at 0x0000
    Flash,       // 132 bytes at 0x4000..0x23F80
    Restart,     // 132 bytes at 0x00000001: programming starts over
    End,         // 132 bytes at 0x00000000: reset into the new firmware
};

enum class PacketFaultKind {
    NoReply,  // the packet is ignored
    WrongSum, // carried out; the reply is off by one
};

// The first `count` packets of a kind (and address, when given) get the
// fault; a count below zero means every such packet.
struct PacketFault {
    PacketKind packet = PacketKind::Flash;
    std::optional<std::uint32_t> address;
    PacketFaultKind kind = PacketFaultKind::NoReply;
    int count = 1;
};

// The panel's hardware and its boot loader's timing, from the scenario.
struct BootLoaderConfig {
    // Hardware that cannot hold the current release keeps nothing written at
    // bank 0, 0x1000 (the host's capacity check reads it back).
    bool smallMemory = false;
    int kernelStartMs = 0; // after the start packet: deaf until the kernel runs
    int restartMs = 0;     // after a restart request: deaf while the flash is erased
    int resetDelayMs = 0;  // after the end packet: silent until the new firmware answers
    std::vector<PacketFault> faults;
};

} // namespace sim::boot
