#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The voice board's memory as the program holds it: 500 directory entries of
// 10 bytes, the recorded messages from address 5000 on and the release
// marker at 0x41FFF0.
namespace VoiceMemory {
inline constexpr std::uint32_t size = 0x420000;
inline constexpr int messageCount = 500;
inline constexpr std::uint32_t entrySize = 10;
inline constexpr std::uint32_t directorySize = messageCount * entrySize;
inline constexpr std::uint32_t dataStart = 5000;
inline constexpr std::uint32_t markerAddress = 0x41FFF0;
inline constexpr std::uint32_t markerReadLength = 16;
inline constexpr std::uint32_t markerLength = 4;
inline constexpr std::uint8_t bank = 254;

inline constexpr std::uint32_t entryAddress(int message) {
    return static_cast<std::uint32_t>(message - 1) * entrySize;
}
} // namespace VoiceMemory

// Recording kinds of a directory entry.
namespace VoiceType {
inline constexpr std::uint16_t none = 0;
inline constexpr std::uint16_t fast = 1; // 400 bytes per tenth of a second
inline constexpr std::uint16_t slow = 2; // 250 bytes per tenth of a second
} // namespace VoiceType

// One directory entry: the message occupies start up to end.
struct VoiceEntry {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint16_t type = VoiceType::none;

    bool hasType() const { return type != VoiceType::none; }
    std::uint32_t length() const { return end >= start ? end - start : 0; }
    bool operator==(const VoiceEntry&) const = default;
};

// An entry as the board's directory holds it, little-endian.
std::array<std::uint8_t, VoiceMemory::entrySize> entryBytes(const VoiceEntry& entry);
VoiceEntry entryFromBytes(const std::uint8_t* bytes);

// A type the board knows, a start inside the data area and an end not below
// it nor beyond the data area: anything else would place data outside it.
bool isCorrupted(const VoiceEntry& entry);

// Whole tenths of a second that `bytes` of a recording of this type last.
std::uint32_t tenthsOf(std::uint32_t bytes, std::uint16_t type);

// A full copy of the voice memory, with its directory in its first 5000 bytes.
// It starts all zero; the system hands out zeroed pages as they are first
// touched, so a run only pays for the parts its branch uses.
class VoiceImage {
  public:
    VoiceImage();
    VoiceImage(const VoiceImage&) = delete;
    VoiceImage& operator=(const VoiceImage& other);

    VoiceEntry entry(int message) const;
    void setEntry(int message, const VoiceEntry& entry);

    void setMarker(const std::string& release);

    // The whole memory; message data lie at their own addresses.
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }

    // Zeroes everything: no message, no marker.
    void clear();

  private:
    struct Release {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t[], Release> bytes_;
};
