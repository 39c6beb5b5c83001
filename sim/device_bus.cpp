/*
 * Keeps one sparse memory per bank and page pair and routes each access to it. Devices come into
 * being through addDevice or load; read and write only look them up, so an access to an undeclared
 * pair creates nothing.
 */
#include "sim/device_bus.h"

namespace sim {

void PlainDeviceBus::addDevice(int bank, std::uint8_t page) {
    // try_emplace leaves an existing device alone, so load can call this each time without losing
    // earlier bytes.
    devices_.try_emplace({bank, page}, kErasedFlash);
}

bool PlainDeviceBus::hasDevice(int bank, std::uint8_t page) const {
    return devices_.count({bank, page}) != 0;
}

void PlainDeviceBus::load(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) {
    addDevice(bank, page);
    devices_.at({bank, page}).write(address, data);
}

std::optional<Bytes> PlainDeviceBus::read(int bank, std::uint8_t page, std::uint32_t address,
                                          std::size_t length) {
    auto device = devices_.find({bank, page});
    if (device == devices_.end())
        return std::nullopt;
    return device->second.read(address, length);
}

bool PlainDeviceBus::write(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) {
    auto device = devices_.find({bank, page});
    if (device == devices_.end())
        return false;
    device->second.write(address, data);
    return true;
}

} // namespace sim
