#pragma once

#include "sim/bus/block_loader_device.h"
#include "sim/bus/kernel_loader_device.h"
#include "sim/bus/power_supply_device.h"
#include "sim/installation.h"

#include <optional>

// Copies of the modelled devices of a running installation, taken between frames, for tests:
//
//   auto keypad = sim::bus::kernelLoaderDevice(inst, 0x42, 0);
//   EXPECT_EQ(keypad->record().application, expectedImage);
namespace sim::bus {

std::optional<KernelLoaderDevice> kernelLoaderDevice(Installation& installation, int bank, std::uint8_t page);
std::optional<BlockLoaderDevice> blockLoaderDevice(Installation& installation, int bank, std::uint8_t page);
std::optional<PowerSupplyDevice> powerSupplyDevice(Installation& installation, int bank, std::uint8_t page);

} // namespace sim::bus
