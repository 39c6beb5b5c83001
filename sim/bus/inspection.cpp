/*
 * Gives tests a snapshot of a device model by bank and page. Each public function runs copyOf()
 * for one model class, which finds the device inside withDeviceBus() and copies it there, so no
 * pointer into the bus outlives the callback.
 */
#include "sim/bus/inspection.h"

#include "sim/bus/modelled_bus.h"

namespace sim::bus {
namespace {

template <class Model> std::optional<Model> copyOf(Installation& installation, int bank, std::uint8_t page) {
    std::optional<Model> copy;
    installation.withDeviceBus([&](DeviceBus& bus) {
        // The result stays empty if the bus is not a ModelledBus, nothing is modelled at that
        // place, or the device is of another class.
        const auto* modelled = dynamic_cast<const ModelledBus*>(&bus);
        const auto* device = modelled ? dynamic_cast<const Model*>(modelled->device(bank, page)) : nullptr;
        if (device)
            copy = *device;
    });
    return copy;
}

} // namespace

std::optional<KernelLoaderDevice> kernelLoaderDevice(Installation& installation, int bank,
                                                     std::uint8_t page) {
    return copyOf<KernelLoaderDevice>(installation, bank, page);
}

std::optional<BlockLoaderDevice> blockLoaderDevice(Installation& installation, int bank, std::uint8_t page) {
    return copyOf<BlockLoaderDevice>(installation, bank, page);
}

std::optional<PowerSupplyDevice> powerSupplyDevice(Installation& installation, int bank, std::uint8_t page) {
    return copyOf<PowerSupplyDevice>(installation, bank, page);
}

} // namespace sim::bus
