/*
 * Turns single panel commands into calls of writeBlock and folds its result into 0 for success and
 * 1 for anything else. The device helpers write to bank deviceClass + 1 and pass the page through;
 * they differ in whether the register follows from the class or is fixed. checksum stands apart:
 * it writes nothing and only adds up bytes.
 */
#include "link/panel_link.h"

#include "link/frame_codec.h"

// The small command helpers of the link: each is one block write.

namespace {

// A class without a case is not refused: its byte goes to register 1028.
std::uint16_t deviceByteRegister(std::uint8_t deviceClass) {
    switch (deviceClass) {
    case 65:
        return 1108;
    case 70:
        return 1038;
    default:
        return 1028;
    }
}

constexpr std::uint8_t powerSupplyClass = 74;
constexpr std::uint16_t powerSupplyRequestRegister = 1024;

} // namespace

int PanelLink::sendCommand(std::uint16_t registerAddress) {
    const std::uint8_t zeros[2] = {0, 0};
    return writeBlock(zeros, registerAddress, sizeof zeros, registerBank, 0) == 0 ? 0 : 1;
}

// For class 70 the byte goes to register 1038 in bank 71. The sum is cut back to eight bits, so
// class 255 would give bank 0.
int PanelLink::writeDeviceByte(std::uint8_t value, std::uint8_t page, std::uint8_t deviceClass) {
    return writeBlock(&value, deviceByteRegister(deviceClass), 1, static_cast<std::uint8_t>(deviceClass + 1),
                      page) == 0
               ? 0
               : 1;
}

int PanelLink::writeDeviceByteAt1108(std::uint8_t value, std::uint8_t page, std::uint8_t deviceClass) {
    return writeBlock(&value, 1108, 1, static_cast<std::uint8_t>(deviceClass + 1), page) == 0 ? 0 : 1;
}

int PanelLink::writeDeviceByteAt1038(std::uint8_t value, std::uint8_t page, std::uint8_t deviceClass) {
    return writeBlock(&value, 1038, 1, static_cast<std::uint8_t>(deviceClass + 1), page) == 0 ? 0 : 1;
}

int PanelLink::writeDeviceRequest(std::uint16_t a, std::uint16_t b, std::uint8_t value,
                                  std::uint8_t deviceClass, std::uint8_t page) {
    // Refused before anything is written; the caller gets the same 1 as for a failed write.
    if (deviceClass != powerSupplyClass)
        return 1;
    // Low byte first, whatever the host's byte order: a = 0x1234 is sent as 0x34, 0x12.
    const std::uint8_t request[5] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8),
                                     static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8), value};
    return writeBlock(request, powerSupplyRequestRegister, sizeof request,
                      static_cast<std::uint8_t>(deviceClass + 1), page) == 0
               ? 0
               : 1;
}

// start is an offset, not part of count: start 2 with count 3 adds bytes 2, 3 and 4, so the buffer
// must hold at least start + count bytes.
std::uint8_t PanelLink::checksum(const std::uint8_t* bytes, std::uint8_t count, std::uint8_t start) {
    return byteSum(std::span<const std::uint8_t>(bytes + start, count));
}
