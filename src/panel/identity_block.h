#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The panel's identity block (bank 0, 0xFEA0, 54 bytes, little-endian): its
// serial number and clock correction survive a firmware update, a few bytes
// are set by it. Pure rules; the procedure reads and places the block.
namespace IdentityBlock {

inline constexpr std::uint16_t address = 0xFEA0;
inline constexpr std::size_t length = 54;
using Bytes = std::array<std::uint8_t, length>;

inline constexpr std::size_t serialOffset = 0;
inline constexpr std::size_t serialLength = 16;
inline constexpr std::size_t factoryNumberOffset = 32;
inline constexpr std::size_t markerOffset = 44;    // 0xB2
inline constexpr std::size_t signatureOffset = 45; // 0x55
inline constexpr std::size_t clockCorrectionOffset = 46;
inline constexpr std::size_t brandNumberOffset = 50;
inline constexpr std::uint8_t markerValue = 0xB2;
inline constexpr std::uint8_t signatureValue = 0x55;

// 16 characters, each 0-9, A-Z or a-z.
bool isValidSerial(std::string_view serial);

// The serial made for a panel whose stored one is not valid: the factory
// number as "%9u", at most 10 characters of it, padded with '0' to 10, then "UPDATE".
std::string serialFromFactoryNumber(std::uint32_t factoryNumber);

std::string serial(const Bytes& block);
void setSerial(Bytes& block, std::string_view serial); // the first 16 characters
std::uint32_t factoryNumber(const Bytes& block);
std::int32_t clockCorrection(const Bytes& block);
void setClockCorrection(Bytes& block, std::int32_t value);

// The stored serial, or the one made from the factory number when it is not valid.
std::string repairedSerial(const Bytes& block);

// What the serial number field asks for.
enum class SerialField { KeepPanelSerial, UseField, AskUser };
SerialField serialFieldUse(std::string_view field);

// A stored correction outside -100..100 becomes 0.
std::int32_t correctedClock(std::int32_t stored);

// The clock compensation field as a decimal integer (optional sign), or none.
std::optional<std::int32_t> parseClockCorrection(std::string_view field);

// The identity brand number of a brand code: 0, 10 or 12 for the codes of
// brand rows 0, 1 and 2; 0 for a code no row carries.
std::uint16_t brandNumber(std::uint8_t brandCode);

// Byte 44, 45 and the brand number, as the update sets them.
void markUpdated(Bytes& block, std::uint8_t brandCode);

} // namespace IdentityBlock
