/*
 * Turns the page's memory choice into the one-byte bank number of a request; the write bank is
 * taken from the read bank, so both follow the same order of tests.
 */
#include "service/debug_bank.h"

namespace DebugBank {
namespace {

constexpr std::uint8_t panelRegisters = 0;
constexpr std::uint8_t firstDeviceBank = 0x40;
constexpr std::uint8_t panelEeprom = 255;
constexpr std::uint8_t eepromOutsideProgramming = 253;
constexpr std::uint8_t pylonExternalFlash = 252;
constexpr std::uint8_t externalFlash = 254;

} // namespace

std::uint8_t forRead(const DebugMemoryChoice& choice) {
    if (choice.eeprom)
        return panelEeprom;
    // Tested before the index range, so an index outside the device list still gives 254 here.
    if (choice.externalFlash)
        return choice.deviceIndex == pylonIndex ? pylonExternalFlash : externalFlash;
    if (choice.deviceIndex <= 0 || choice.deviceIndex > lastDeviceIndex)
        return panelRegisters;
    // The index is 1 to 12 here, so the sum stays within 0x41 to 0x4C.
    return static_cast<std::uint8_t>(firstDeviceBank + choice.deviceIndex);
}

std::uint8_t forWrite(const DebugMemoryChoice& choice) {
    const std::uint8_t bank = forRead(choice);
    return bank == panelEeprom && choice.noProgramming ? eepromOutsideProgramming : bank;
}

} // namespace DebugBank
