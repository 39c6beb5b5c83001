#pragma once

#include "sim/bus/device_config.h"
#include "sim/bytes.h"
#include "sim/sparse_memory.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim::bus {

// One request that reached a device, and whether the device answered it.
struct Received {
    enum class Op { Read, Write, ExtendedRead };
    Op op;
    std::uint32_t address;
    std::size_t length;
    Bytes data; // what was written
    bool answered;
};

// A device on the bus. It answers only what is valid in its present state;
// anything else gets silence, as on the real bus. Every request is kept.
class BusDevice {
  public:
    explicit BusDevice(DeviceConfig config) : config_(std::move(config)) {}
    virtual ~BusDevice() = default;

    std::optional<Bytes> read(std::uint32_t address, std::size_t length);
    bool write(std::uint32_t address, const Bytes& data);
    std::optional<Bytes> readExtended(std::uint32_t address, std::size_t length);
    // Bytes a scenario or test places in the device's memory.
    void load(std::uint32_t address, const Bytes& data) { memory_.write(address, data); }
    // The panel's STOP (false) and START (true) of the bus.
    void setBusRunning(bool running) { busRunning_ = running; }

    const DeviceConfig& config() const { return config_; }
    const std::vector<Received>& received() const { return received_; }
    // The device's memory as its application sees it (flash, registers).
    Bytes memory(std::uint32_t address, std::size_t length) const { return memory_.read(address, length); }

  protected:
    virtual std::optional<Bytes> answerRead(std::uint32_t address, std::size_t length) = 0;
    virtual bool acceptWrite(std::uint32_t address, const Bytes& data) = 0;
    virtual std::optional<Bytes> answerExtendedRead(std::uint32_t, std::size_t) { return std::nullopt; }

    bool busStopped() const { return !busRunning_; }

    DeviceConfig config_;
    SparseMemory memory_{0xFF};

  private:
    bool busRunning_ = true;
    std::vector<Received> received_;
};

} // namespace sim::bus
