/*
 * Converts directory entries between VoiceEntry and the board's 10-byte form, checks them against
 * the data area and owns the buffer behind a VoiceImage. An image holds its directory as raw board
 * bytes, so entry() decodes and setEntry() encodes on each call, and a change through data() is
 * seen by both. Message numbers start at 1 and are not range-checked here.
 */
#include "devices/voice_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::uint32_t littleEndian(const std::uint8_t* bytes, int width) {
    std::uint32_t value = 0;
    // From the highest byte down: 88 13 at width 2 gives 0x13, then 0x1388, which is 5000.
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

void putLittleEndian(std::uint8_t* bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::uint32_t bytesPerTenthFast = 400;
constexpr std::uint32_t bytesPerTenthSlow = 250;

} // namespace

std::array<std::uint8_t, VoiceMemory::entrySize> entryBytes(const VoiceEntry& entry) {
    std::array<std::uint8_t, VoiceMemory::entrySize> bytes{};
    putLittleEndian(bytes.data(), entry.start, 4);
    putLittleEndian(bytes.data() + 4, entry.end, 4);
    putLittleEndian(bytes.data() + 8, entry.type, 2);
    return bytes;
}

VoiceEntry entryFromBytes(const std::uint8_t* bytes) {
    return {littleEndian(bytes, 4), littleEndian(bytes + 4, 4),
            static_cast<std::uint16_t>(littleEndian(bytes + 8, 2))};
}

bool isCorrupted(const VoiceEntry& entry) {
    // `end` is exclusive, so it may equal markerAddress, and an empty message with end == start
    // passes. Type none passes too, but an all-zero entry fails because its start lies below 5000.
    return entry.type > VoiceType::slow || entry.end < entry.start ||
           entry.end > VoiceMemory::markerAddress || entry.start < VoiceMemory::dataStart;
}

std::uint32_t tenthsOf(std::uint32_t bytes, std::uint16_t type) {
    // The division drops the remainder: 999 bytes of a fast recording give 2 tenths.
    return bytes / (type == VoiceType::fast ? bytesPerTenthFast : bytesPerTenthSlow);
}

VoiceImage::VoiceImage() : bytes_(static_cast<std::uint8_t*>(std::calloc(VoiceMemory::size, 1))) {
    if (!bytes_)
        throw std::bad_alloc();
}

VoiceImage& VoiceImage::operator=(const VoiceImage& other) {
    if (this != &other)
        std::memcpy(data(), other.data(), VoiceMemory::size);
    return *this;
}

void VoiceImage::Release::operator()(std::uint8_t* bytes) const {
    // The buffer comes from calloc, so it must go back through free, not delete[].
    std::free(bytes);
}

VoiceEntry VoiceImage::entry(int message) const {
    return entryFromBytes(&bytes_[VoiceMemory::entryAddress(message)]);
}

void VoiceImage::setEntry(int message, const VoiceEntry& entry) {
    const auto bytes = entryBytes(entry);
    std::copy(bytes.begin(), bytes.end(), data() + VoiceMemory::entryAddress(message));
}

void VoiceImage::setMarker(const std::string& release) {
    // Zeroing first keeps characters of a longer old marker from surviving behind a shorter new
    // one.
    std::fill_n(data() + VoiceMemory::markerAddress, VoiceMemory::markerLength, 0);
    std::copy_n(release.begin(), std::min<std::size_t>(release.size(), VoiceMemory::markerLength),
                data() + VoiceMemory::markerAddress);
}

void VoiceImage::clear() {
    std::memset(data(), 0, VoiceMemory::size);
}
