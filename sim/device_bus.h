#pragma once

#include "sim/bytes.h"
#include "sim/sparse_memory.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace sim {

// The devices behind the panel: banks 1 to 253, addressed by bank and page
// byte. The panel forwards each device request here; a device that does
// not answer leaves the panel silent, as on the real bus.
class DeviceBus {
  public:
    virtual ~DeviceBus() = default;

    // The bytes read, or nullopt when no device answers.
    virtual std::optional<Bytes> read(int bank, std::uint8_t page, std::uint32_t address,
                                      std::size_t length) = 0;
    // False when no device answers.
    virtual bool write(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) = 0;
    // The data part of an extended read (24-bit address); plain memory unless a device knows better.
    virtual std::optional<Bytes> readExtended(int bank, std::uint8_t page, std::uint32_t address,
                                              std::size_t length) {
        return read(bank, page, address, length);
    }
    // Places bytes from a scenario or a test; may bring the device into being.
    virtual void load(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) {
        write(bank, page, address, data);
    }
    // The panel stopped (false) or started (true) its polling of the bus.
    virtual void setBusRunning(bool /*running*/) {}
};

// Devices that are plain memory: each declared (bank, page) answers every
// read and write; undeclared ones stay silent.
class PlainDeviceBus : public DeviceBus {
  public:
    void addDevice(int bank, std::uint8_t page);
    bool hasDevice(int bank, std::uint8_t page) const;
    void load(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) override;
    std::optional<Bytes> read(int bank, std::uint8_t page, std::uint32_t address,
                              std::size_t length) override;
    bool write(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) override;

  private:
    static constexpr std::uint8_t kErasedFlash = 0xFF;
    std::map<std::pair<int, std::uint8_t>, SparseMemory> devices_;
};

} // namespace sim
