#pragma once

#include "sim/bus/bus_device.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim::bus {

// One request announced through the request register, as the supply found it in the mailbox.
struct MailboxRequest {
    Bytes bytes;                // the announced length, read from the mailbox's start
    std::uint16_t answerLength; // the length the host said it will read
    bool answered;              // whether the status came to show an answer
};

// The power supply behind the panel's mailbox at bank 75. The host writes a
// request into the mailbox (0x04AE, sized for the longest request, 134
// bytes), announces it at the request register (0x0400: 43 = a new request
// follows; 42 with the request and answer lengths = it is in the mailbox),
// polls the status (0x0430, bit 3 of byte 0 = answer ready) and reads the
// answer from the mailbox. Nothing else of the supply is reachable.
//
// Requests (byte 4 = sum of bytes 0-3): read 0x01 (answer: the 4 header
// bytes, the data, the sum of all before), write 0x39 and short write 0x02
// (with data and data sum; answer: the 5 header bytes), command 0x38
// (answer: 0xC7 when the parameters are the supply's model byte and second
// byte, byte 3 = 0, bytes 0-3 summing to the request's header sum). The
// write at 0x000A restarts the supply once it has answered.
class PowerSupplyDevice : public BusDevice {
  public:
    static constexpr std::uint16_t kRequestRegister = 0x0400;
    static constexpr std::uint16_t kStatusRegister = 0x0430;
    static constexpr std::uint16_t kMailbox = 0x04AE;
    static constexpr std::size_t kMailboxSize = 134;

    explicit PowerSupplyDevice(DeviceConfig config);

    const std::vector<MailboxRequest>& requests() const { return requests_; }
    int commandsAccepted() const { return commandsAccepted_; }
    int restarts() const { return restarts_; }
    // Status reads that found no answer ready.
    int busyStatusReads() const { return busyStatusReads_; }

  protected:
    std::optional<Bytes> answerRead(std::uint32_t address, std::size_t length) override;
    bool acceptWrite(std::uint32_t address, const Bytes& data) override;

  private:
    void announce(std::uint16_t requestLength, std::uint16_t answerLength);
    std::optional<Bytes> answerFor(const Bytes& request);
    std::optional<Bytes> answerWrite(const Bytes& request);
    std::optional<Bytes> answerCommand(const Bytes& request);
    void applyFault(Bytes& answer, std::uint8_t kind) const;
    std::optional<MailboxFault::Kind> faultForRequest(int number) const;
    bool restarting() const;

    Bytes mailbox_ = Bytes(kMailboxSize, 0x00);
    bool answerReady_ = false;
    int announced_ = 0;
    std::optional<MailboxFault::Kind> currentFault_;
    std::optional<std::chrono::steady_clock::time_point> restartUntil_;
    std::vector<MailboxRequest> requests_;
    int commandsAccepted_ = 0;
    int restarts_ = 0;
    int busyStatusReads_ = 0;
};

} // namespace sim::bus
