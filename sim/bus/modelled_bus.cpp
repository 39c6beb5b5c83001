/*
 * Routes bus traffic by bank and page: a place with a device model goes to that model, any other
 * to a plain memory bus. The models are built in the constructor from the configured devices and
 * owned by the map, so the set of modelled places is fixed afterwards.
 */
#include "sim/bus/modelled_bus.h"

#include "sim/bus/block_loader_device.h"
#include "sim/bus/kernel_loader_device.h"
#include "sim/bus/power_supply_device.h"

namespace sim::bus {

ModelledBus::ModelledBus(const std::vector<DeviceConfig>& devices) {
    for (const DeviceConfig& config : devices) {
        std::unique_ptr<BusDevice> model;
        // A power supply must be tested first: it has no kernel loader either and would otherwise
        // become a BlockLoaderDevice, the choice left for sirens and isolators.
        if (config.kind == Kind::PowerSupply)
            model = std::make_unique<PowerSupplyDevice>(config);
        else if (kernelLoaderKind(config.kind))
            model = std::make_unique<KernelLoaderDevice>(config);
        else
            model = std::make_unique<BlockLoaderDevice>(config);
        // A later entry for the same bank and page replaces the earlier one.
        models_[{config.bank, config.page}] = std::move(model);
    }
}

const BusDevice* ModelledBus::device(int bank, std::uint8_t page) const {
    auto found = models_.find({bank, page});
    // The bus keeps ownership, so the pointer must not be used after the bus is gone.
    return found == models_.end() ? nullptr : found->second.get();
}

std::optional<Bytes> ModelledBus::read(int bank, std::uint8_t page, std::uint32_t address,
                                       std::size_t length) {
    auto found = models_.find({bank, page});
    if (found == models_.end())
        return plain_.read(bank, page, address, length);
    return found->second->read(address, length);
}

bool ModelledBus::write(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) {
    auto found = models_.find({bank, page});
    if (found == models_.end())
        return plain_.write(bank, page, address, data);
    return found->second->write(address, data);
}

std::optional<Bytes> ModelledBus::readExtended(int bank, std::uint8_t page, std::uint32_t address,
                                               std::size_t length) {
    auto found = models_.find({bank, page});
    if (found == models_.end())
        return plain_.readExtended(bank, page, address, length);
    return found->second->readExtended(address, length);
}

void ModelledBus::load(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) {
    auto found = models_.find({bank, page});
    if (found == models_.end())
        plain_.load(bank, page, address, data);
    else
        found->second->load(address, data);
}

void ModelledBus::setBusRunning(bool running) {
    // Every model hears of the change, whatever its bank, while plain_ is not told.
    for (auto& [where, model] : models_)
        model->setBusRunning(running);
}

} // namespace sim::bus
