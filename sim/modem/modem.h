#pragma once

#include "sim/bytes.h"
#include "sim/fault.h"
#include "sim/modem/modem_config.h"
#include "sim/sparse_memory.h"
#include "sim/wire.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim::modem {

// What the modem's loader received, for byte-by-byte comparison.
struct ModemRecord {
    int updateModeWrites = 0; // acknowledged writes at 0x4003
    int textCommands = 0;     // standard modem: programming-mode commands seen
    int framesAnswered = 0;
    int framesAtWrongRate = 0; // frames that came at a rate the modem does not listen to
    Bytes kernel;              // 0x0400..0x09FF as received (0xFF where nothing came)
    bool kernelStarted = false;
    std::vector<std::uint32_t> kernelAddresses; // acknowledged kernel packets, in order
    std::vector<std::uint32_t> flashAddresses;  // acknowledged flash packets, in order
    Bytes application; // first..0xFFFF as received, before the modem's own descramble
    std::optional<std::uint32_t> endPacketAddress;
    Bytes endPacketData;
    int packetsUnacknowledged = 0;
};

// The modem on the PC's serial port, seen from its own side. The maker's
// modem (Telquo) answers the panel frame protocol at 19200 baud; a standard
// modem answers it at 57600 baud, and only after the text command has put it
// into its programming mode (then bytes 5-12 at 0x4000 read "MODEM ST").
// Frames: reads of bank 0 (the identity block at 0xFEC0, 14 bytes; the mode
// text at 0x4000), and two zero bytes at 0x4003, which put the modem into
// its loader. The loader takes raw packets, each acknowledged by one byte:
// 66-byte kernel packets (address 0x0400 + 64 n, 64 bytes), the start packet
// (address 0), then 132-byte flash packets (32-bit address of the
// application range, 128 bytes) and the end packet (address 0), after which
// the modem restarts into its new firmware without answering.
class Modem {
  public:
    enum class State { Locked, Running, UpdateMode, KernelRunning, Hung };

    explicit Modem(ModemConfig config);

    // Bytes from the line at the host's rate (0 when unknown); the bytes to answer.
    Bytes receive(const std::uint8_t* data, std::size_t count, int hostBaud);
    // The line has been quiet: an unfinished frame or packet is dropped.
    void quiet();
    bool expectsQuiet() const { return !buffer_.empty(); }

    int baud() const { return config_.kind == ModemKind::Telquo ? 19200 : 57600; }
    State state() const { return state_; }
    const ModemRecord& record() const { return record_; }
    const ModemConfig& config() const { return config_; }
    // The flash as the new firmware reads it (the standard modem decodes what it received).
    Bytes flash(std::uint32_t address, std::size_t length) const { return flash_.read(address, length); }
    std::uint32_t applicationFirst() const;

  private:
    Bytes takeFrame();
    Bytes answerFrame(const wire::Request& request);
    Bytes takePacket();
    bool kernelPacket(const Bytes& packet);
    bool flashPacket(const Bytes& packet);
    bool refused(PacketFault::Phase phase, int index);
    bool lookForTextCommand();

    ModemConfig config_;
    std::uint8_t key_;
    State state_;
    Bytes buffer_;
    SparseMemory registers_{0x00};
    SparseMemory flash_{0xFF};
    FaultPlan frameFaults_;
    int framesUnderstood_ = 0;
    std::vector<PacketFault> packetFaults_;
    ModemRecord record_;
};

} // namespace sim::modem
