#pragma once

#include <cstdint>
#include <string>

class ProgressSink;

// Where the "Debug" page's bytes go, chosen by its mode boxes.
enum class DebugTransport {
    Serial,             // the panel link (over the LAN while the main window's "Lan" is ticked)
    OlderBoard,         // "Usa Nvo/K": a plain connection of its own to the older network board
    Direct,             // "Usa IP": the newer network board's secure channel
    PowerSupplyMailbox, // "Alimentatore": the power supply's mailbox, over the panel link
};

// The network board the two network modes talk to.
struct DebugBoard {
    std::string host;
    std::string userName;
    std::string password;
    std::string portText; // decimal
    bool radioReceiver = false;
};

struct DebugTarget {
    DebugTransport transport = DebugTransport::Serial;
    std::uint8_t bank = 0;
    std::uint8_t page = 0;
    bool positionScramble = false; // "Criptazione dati"; serial only
    DebugBoard board;
};

namespace DebugTransfer {

// The most one request of the secure channel carries.
inline constexpr std::uint32_t maxDirectCount = 0xFFFF;
// The power supply's memory has 16-bit addresses; each mailbox request waits this long.
inline constexpr std::uint32_t maxMailboxAddress = 0xFFFF;
inline constexpr unsigned mailboxTimeoutMs = 2000;

// Reads or writes `count` bytes at `address` through the target's transport
// with the link's attached gauge. Refusals of the direct mode's inputs are
// shown through the sink (caption "Error"). 0 on success, non-zero on failure.
int read(const DebugTarget& target, std::uint8_t* destination, std::uint32_t address, std::uint32_t count,
         ProgressSink& sink);
int write(const DebugTarget& target, const std::uint8_t* data, std::uint32_t address, std::uint32_t count,
          ProgressSink& sink);

} // namespace DebugTransfer
