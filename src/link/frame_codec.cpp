/*
 * Builds the 8-byte headers of the frame protocol, and applies and undoes the link scramble in
 * place. Both builders fill bytes 0 to 6 first and seal byte 7 last, as the sum covers what stands
 * before it. The sum is taken over plain bytes, so scrambling has to come after building.
 */
#include "link/frame_codec.h"

#include "images/device_secrets.h"

#include <numeric>

std::uint8_t byteSum(std::span<const std::uint8_t> bytes) {
    // Added up as unsigned int, then cut to the low byte: 0xF0 + 0x20 = 0x110 gives 0x10.
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

namespace {

bool isDeviceBank(std::uint8_t bank) {
    return bank >= 1 && bank <= 253;
}

// Own banks and device banks share values here: bank 3 gives 2, as voiceMemoryBank does. Header
// byte 0 (0x10 or 0x11 against 0x00 or 0x01) tells them apart.
std::uint8_t bankByte(std::uint8_t bank) {
    switch (bank) {
    case registerBank:
        return 0;
    case panelMemoryBank:
        return 1;
    case voiceMemoryBank:
        return 2;
    default:
        return static_cast<std::uint8_t>(bank - 1);
    }
}

void sealHeader(FrameHeader& header) {
    header[7] = byteSum(std::span<const std::uint8_t>(header.data(), 7));
}

} // namespace

FrameHeader buildFrameHeader(FrameDirection direction, std::uint32_t address, std::uint16_t length,
                             std::uint8_t bank, std::uint8_t page) {
    const bool write = direction == FrameDirection::Write;
    const bool wideAddress = bank == panelMemoryBank || bank == voiceMemoryBank;
    FrameHeader header{};
    header[0] = isDeviceBank(bank) ? (write ? 0x11 : 0x10) : (write ? 0x01 : 0x00);
    // With a wide address the page argument is ignored: 0x012345 puts 0x01 here, then 0x23 and
    // 0x45 into bytes 3 and 4.
    header[1] = wideAddress ? static_cast<std::uint8_t>(address >> 16) : page;
    header[2] = bankByte(bank);
    header[3] = static_cast<std::uint8_t>(address >> 8);
    header[4] = static_cast<std::uint8_t>(address);
    header[5] = static_cast<std::uint8_t>(length >> 8);
    header[6] = static_cast<std::uint8_t>(length);
    sealHeader(header);
    return header;
}

FrameHeader buildExtendedReadHeader(std::uint32_t address, std::uint8_t askedLength, std::uint8_t device,
                                    std::uint8_t brandPage) {
    FrameHeader header{};
    header[0] = 0x30;
    header[1] = device;
    header[2] = static_cast<std::uint8_t>(brandPage + 6);
    header[3] = static_cast<std::uint8_t>(address >> 8);
    header[4] = static_cast<std::uint8_t>(address);
    // The high bits follow the low ones in this header: 0x012345 goes out as 0x23, 0x45, 0x01.
    header[5] = static_cast<std::uint8_t>(address >> 16);
    header[6] = askedLength;
    sealHeader(header);
    return header;
}

void scrambleRequest(std::span<std::uint8_t> bytes, std::uint8_t key, bool positionScramble) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The sum is cut to 8 bits, so the position pattern repeats after 256 bytes.
        if (positionScramble)
            bytes[i] ^= static_cast<std::uint8_t>(i + device_secrets::positionScrambleA);
        bytes[i] ^= key;
    }
}

void unscrambleReply(std::span<std::uint8_t> bytes, std::uint8_t key, bool positionScramble) {
    for (std::size_t j = 0; j < bytes.size(); ++j) {
        bytes[j] ^= key;
        if (positionScramble)
            bytes[j] ^= static_cast<std::uint8_t>(j + device_secrets::positionScrambleB);
    }
}
