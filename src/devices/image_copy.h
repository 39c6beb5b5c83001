#pragma once

#include "images/firmware_image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The image a device is sent: a copy of a window of a stored image, into
// which the device's own identity data and its loader family's flash ID code
// are placed. Addresses are offsets of the stored image.
class ImageCopy {
  public:
    // The window [first, first + length) of the image; nothing when the image
    // does not hold the whole window (a short image would program erased flash).
    static std::optional<ImageCopy> of(const FirmwareImage& image, std::uint32_t first, std::uint32_t length);

    // Places plain bytes from `offset` on; with `scrambled` each byte goes
    // through scrambleInverse, so that the device decodes it to the plain byte.
    // False, and nothing changed, when the bytes do not fit the window.
    bool place(std::uint32_t offset, std::span<const std::uint8_t> plainBytes, bool scrambled);

    // Places the seven bytes of a flash ID code at its seven fixed offsets.
    bool placeFlashIdCode(const std::array<std::uint8_t, 7>& code, bool scrambled);

    std::uint32_t first() const { return first_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    ImageCopy(std::uint32_t first, std::vector<std::uint8_t> bytes)
        : first_(first), bytes_(std::move(bytes)) {}

    std::uint32_t first_;
    std::vector<std::uint8_t> bytes_;
};

// Where a loader finds its flash ID code; 0xFFE7 between them keeps the image's own byte.
inline constexpr std::array<std::uint32_t, 7> flashIdCodeOffsets{0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF,
                                                                 0xFFF3, 0xFFF7, 0xFFFB};
