#pragma once

#include "sim/bus/device_config.h"
#include "sim/sparse_memory.h"

namespace sim::bus {

// What a device holds when it leaves the factory, as its scenario describes
// it: the information block, the identity block with its release text and
// boot signature, and the registers its kind reads before an update.
void placeFactoryContents(SparseMemory& memory, const DeviceConfig& config);

// True for a GSM communicator of the current hardware ("2." or "3." release).
bool isCurrentGsmHardware(const DeviceConfig& config);

} // namespace sim::bus
