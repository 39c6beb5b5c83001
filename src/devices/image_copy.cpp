/*
 * Holds a private, editable stretch of a firmware image, addressed by offsets in the whole image
 * and not in the copy.
 */
#include "devices/image_copy.h"

#include "images/scramble_table.h"

std::optional<ImageCopy> ImageCopy::of(const FirmwareImage& image, std::uint32_t first,
                                       std::uint32_t length) {
    const FirmwareImage window = image.window(first, length);
    if (window.size() != length)
        return std::nullopt;
    return ImageCopy(first, std::vector<std::uint8_t>(window.begin(), window.end()));
}

bool ImageCopy::place(std::uint32_t offset, std::span<const std::uint8_t> plainBytes, bool scrambled) {
    // Comparing against the room left avoids a sum that could wrap. With a copy starting at
    // 0x4800, offset 0xFEC0 is byte 0xB6C0 of it.
    if (offset < first_ || offset - first_ > bytes_.size() ||
        plainBytes.size() > bytes_.size() - (offset - first_))
        return false;
    std::uint8_t* target = bytes_.data() + (offset - first_);
    for (std::uint8_t plain : plainBytes)
        *target++ = scrambled ? scrambleInverse(plain) : plain;
    return true;
}

bool ImageCopy::placeFlashIdCode(const std::array<std::uint8_t, 7>& code, bool scrambled) {
    // All offsets are checked before the first byte is written, so a refused code leaves the copy
    // unchanged.
    for (std::uint32_t offset : flashIdCodeOffsets)
        if (offset < first_ || offset - first_ >= bytes_.size())
            return false;
    for (std::size_t i = 0; i < code.size(); ++i)
        place(flashIdCodeOffsets[i], std::span(&code[i], 1), scrambled);
    return true;
}
