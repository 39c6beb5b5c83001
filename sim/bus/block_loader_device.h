#pragma once

#include "sim/bus/bus_device.h"

#include <cstdint>
#include <vector>

namespace sim::bus {

// What a siren or isolator received through its loader.
struct BlockRecord {
    Bytes kernel; // the kernel destination as received (0xFF where nothing came)
    bool kernelComplete = false;
    Bytes jump;                        // the last bytes written at the kernel jump register
    std::vector<std::uint8_t> control; // every byte acknowledged at 0x011D, in order
    int preparations = 0;              // 0xF8 then 0x45: made ready for the other kinds' updates
    int loaderStarts = 0;
    Bytes firmware;          // 128 blocks as received (0xFF where nothing came)
    std::vector<int> blocks; // block numbers in the order they came
    int restarts = 0;        // restarts into new firmware after the last block
};

// Sirens and isolators: a RAM kernel, started through the control register,
// takes the firmware in 128 numbered blocks and reports through a status byte.
//
//   Idle (status 0) --kernel, jump if the loader release needs it, 0xF8 0x73 (bus stopped)--> LoaderReady
//   (status 0x10) --block b at 0x8000 + b--> status 0x12 ... --last block--> Idle, new firmware
class BlockLoaderDevice : public BusDevice {
  public:
    enum class State { Idle, LoaderReady };

    explicit BlockLoaderDevice(DeviceConfig config);

    State state() const { return state_; }
    const BlockRecord& record() const { return record_; }
    std::uint8_t status() const { return status_; }
    // Whether the loader, at this release, starts only through the jump written at the jump register.
    bool needsJump() const;

  protected:
    std::optional<Bytes> answerRead(std::uint32_t address, std::size_t length) override;
    bool acceptWrite(std::uint32_t address, const Bytes& data) override;

  private:
    bool idleWrite(std::uint32_t address, const Bytes& data);
    bool control(std::uint8_t value);
    bool loaderCanStart() const;
    bool block(std::uint32_t address, const Bytes& data);
    Bytes expectedJump() const;

    BlockLoaderKind loader_;
    State state_ = State::Idle;
    std::uint8_t status_;
    Refusal busyReads_;  // what is left of the busy reads after the latest block
    bool armed_ = false; // 0xF8 came; the next control byte says what to do
    std::vector<bool> kernelSeen_;
    BlockRecord record_;
};

} // namespace sim::bus
