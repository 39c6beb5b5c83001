/*
 * Places seeded bytes and fixed values in an erased image and derives its scrambled form. The
 * placing methods check their range before writing, so a range error leaves the image unchanged.
 */
#include "generator/memory_image.h"

#include "generator/byte_source.h"
#include "images/device_secrets.h"

#include <array>
#include <stdexcept>
#include <string>

namespace generator {

void MemoryImage::fillCode(std::uint32_t first, std::uint32_t last, std::string_view seed) {
    if (first > last || last >= bytes_.size())
        throw std::logic_error("code range outside the image: " + std::string(seed));
    ByteSource source(seed);
    for (std::uint32_t address = first; address <= last; ++address)
        bytes_[address] = source.next();
    const std::string tag = "VESTA placeholder " + std::string(seed);
    // The tag overwrites the start of the filled range and is cut at last if the range is shorter.
    for (std::uint32_t i = 0; i < tag.size() && first + i <= last; ++i)
        bytes_[first + i] = static_cast<std::uint8_t>(tag[i]);
}

void MemoryImage::put(std::uint32_t address, std::initializer_list<std::uint8_t> values) {
    if (address + values.size() > bytes_.size())
        throw std::logic_error("bytes placed outside the image");
    for (std::uint8_t value : values)
        bytes_[address++] = value;
}

Bytes MemoryImage::scrambled() const {
    std::array<std::uint8_t, 256> inverse{};
    // Inverts the table, which works only if imageScramble is a permutation: imageScramble applied
    // to a stored byte then gives back the plain one, erased 0xFF bytes included.
    for (unsigned i = 0; i < 256; ++i)
        inverse[device_secrets::imageScramble(static_cast<std::uint8_t>(i))] = static_cast<std::uint8_t>(i);
    Bytes stored(bytes_.size());
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        stored[i] = inverse[bytes_[i]];
    return stored;
}

} // namespace generator
