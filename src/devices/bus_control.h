#pragma once

#include "devices/bus_update.h"

// The panel's bus around a device update.

// Two zero bytes at 0x4007, four times; every write must be acknowledged.
// On the first that is not, the kind's STOP failure box.
bool stopBus(BusUpdate& run);

// Two zero bytes at 0x4008; box 89 when the panel does not take it.
bool startBus(BusUpdate& run);

// Wakes the bus isolators so that they pass the update traffic on: 0xF8 to
// each one's control register, and 0x45 to those that acknowledged it.
void prepareIsolators(BusUpdate& run);

// The bus isolators' fixed bank and page bytes.
inline constexpr std::uint8_t isolatorBank = 70;
inline constexpr int isolatorCount = 15;
