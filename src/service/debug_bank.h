#pragma once

#include <cstdint>

// Which memory the "Debug" page's device list and memory boxes name.
struct DebugMemoryChoice {
    int deviceIndex = 0;        // 0 "Centrale", 1 "Proxi" .. 12 "Periferica"
    bool eeprom = false;        // "Eeprom"
    bool externalFlash = false; // "Flash esterna"
    bool noProgramming = false; // "Non entrare in prog."
};

namespace DebugBank {

inline constexpr int pylonIndex = 7;
inline constexpr int lastDeviceIndex = 12;

// The bank of a read: 0 for "Centrale", 0x40 + i for the devices; "Eeprom"
// gives 255, otherwise "Flash esterna" gives 252 for "Pylon" and 254 for
// every other entry.
std::uint8_t forRead(const DebugMemoryChoice& choice);
// The same, except that the eeprom is written as bank 253 while "Non entrare
// in prog." is ticked.
std::uint8_t forWrite(const DebugMemoryChoice& choice);

} // namespace DebugBank
