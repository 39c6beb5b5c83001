#pragma once

#include "sim/bus/bus_device.h"
#include "sim/bus/device_config.h"
#include "sim/device_bus.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sim::bus {

// The bus with device models on it: each configured device behaves like
// its kind (see KernelLoaderDevice and BlockLoaderDevice); a device a
// scenario declares without a kind stays plain memory.
class ModelledBus : public DeviceBus {
  public:
    explicit ModelledBus(const std::vector<DeviceConfig>& devices);

    std::optional<Bytes> read(int bank, std::uint8_t page, std::uint32_t address,
                              std::size_t length) override;
    bool write(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) override;
    std::optional<Bytes> readExtended(int bank, std::uint8_t page, std::uint32_t address,
                                      std::size_t length) override;
    void load(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) override;
    void setBusRunning(bool running) override;

    // The modelled device at a bank and page, or null.
    const BusDevice* device(int bank, std::uint8_t page) const;

  private:
    std::map<std::pair<int, std::uint8_t>, std::unique_ptr<BusDevice>> models_;
    PlainDeviceBus plain_;
};

} // namespace sim::bus
