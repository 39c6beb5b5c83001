/*
 * Holds the one buffer from which the panel is flashed and converts plain bytes to stored form on
 * the way in. Image bytes are copied as they are, since they are already stored that way; filler
 * and placed bytes go through scrambleInverse. A fill replaces the whole buffer, so placements
 * must follow it.
 */
#include "panel/firmware_window.h"

#include "images/scramble_table.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint8_t erasedByte = 0xFF;
constexpr std::array<std::uint32_t, 7> flashIdCodeOffsets{0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF,
                                                          0xFFF3, 0xFFF7, 0xFFFB};

} // namespace

FirmwareWindow& firmwareWindow() {
    static const auto window = std::make_unique<FirmwareWindow>();
    return *window;
}

void fillFirmwareWindow(FirmwareWindow& window, const FirmwareImage& image) {
    const FirmwareImage flashed = image.window(firmwareWindowStart, firmwareWindowSize);
    std::copy(flashed.begin(), flashed.end(), window.begin());
    std::fill(window.begin() + flashed.size(), window.end(), scrambleInverse(erasedByte));
}

bool placePlainBytes(FirmwareWindow& window, std::uint32_t imageOffset, std::span<const std::uint8_t> bytes) {
    // Without this test the subtraction would wrap: offset 0x3FFF would give 0xFFFFFFFF.
    if (imageOffset < firmwareWindowStart)
        return false;
    const std::size_t first = imageOffset - firmwareWindowStart;
    // Compares with the room left instead of adding, so a huge size cannot overflow. Image offset
    // 0x23FFF gives first = 0x1FFFF and room for one byte.
    if (first > window.size() || bytes.size() > window.size() - first)
        return false;
    std::transform(bytes.begin(), bytes.end(), window.begin() + static_cast<std::ptrdiff_t>(first),
                   scrambleInverse);
    return true;
}

void placeFlashIdCode(FirmwareWindow& window, const std::array<std::uint8_t, 7>& code) {
    // The offsets are scattered, so each byte is placed alone; all seven lie inside the window,
    // hence no test of the result.
    for (std::size_t i = 0; i < code.size(); ++i)
        placePlainBytes(window, flashIdCodeOffsets[i], std::span(&code[i], 1));
}
