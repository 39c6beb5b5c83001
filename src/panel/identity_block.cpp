/*
 * Reads and edits the panel's identity block as a plain byte array, without any link access.
 * Numbers are put together and taken apart byte by byte, so the results do not depend on the
 * host's byte order or alignment. On top of these accessors sit the rules for which serial, clock
 * correction and brand number an updated panel carries; a caller changes its own copy and places
 * it afterwards.
 */
#include "panel/identity_block.h"

#include "images/brand_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace IdentityBlock {
namespace {

bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint32_t readLe32(const Bytes& block, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
    return value;
}

// Writes the low `width` bytes and drops the rest. The width must not exceed 4, as a shift by 32
// is undefined for this type.
void writeLe(Bytes& block, std::size_t offset, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::size_t factoryDigitsKept = 10;
constexpr std::string_view madeSerialSuffix = "UPDATE";
// Indexed by catalogue row, so the order must match the rows of ImageCatalogue.
constexpr std::array<std::uint16_t, ImageCatalogue::brandCount> brandNumbers{0, 10, 12};

} // namespace

bool isValidSerial(std::string_view serial) {
    return serial.size() == serialLength && std::all_of(serial.begin(), serial.end(), isAsciiAlphanumeric);
}

std::string serialFromFactoryNumber(std::uint32_t factoryNumber) {
    char formatted[16];
    // The width 9 is a minimum: shorter numbers get leading spaces, while a ten-digit one keeps
    // all its digits. 123456789 gives nine characters, the resize adds one '0', and the result is
    // "1234567890UPDATE", exactly serialLength long.
    std::snprintf(formatted, sizeof formatted, "%9u", factoryNumber);
    std::string serial(formatted);
    serial.resize(factoryDigitsKept, '0');
    return serial + std::string(madeSerialSuffix);
}

std::string serial(const Bytes& block) {
    return std::string(block.begin() + serialOffset, block.begin() + serialOffset + serialLength);
}

void setSerial(Bytes& block, std::string_view serial) {
    // A shorter serial is padded with spaces, so nothing of the previous one remains; no
    // terminator is stored.
    for (std::size_t i = 0; i < serialLength; ++i)
        block[serialOffset + i] = i < serial.size() ? static_cast<std::uint8_t>(serial[i]) : ' ';
}

std::uint32_t factoryNumber(const Bytes& block) {
    return readLe32(block, factoryNumberOffset);
}

std::int32_t clockCorrection(const Bytes& block) {
    return static_cast<std::int32_t>(readLe32(block, clockCorrectionOffset));
}

void setClockCorrection(Bytes& block, std::int32_t value) {
    writeLe(block, clockCorrectionOffset, static_cast<std::uint32_t>(value), 4);
}

std::string repairedSerial(const Bytes& block) {
    const std::string stored = serial(block);
    return isValidSerial(stored) ? stored : serialFromFactoryNumber(factoryNumber(block));
}

SerialField serialFieldUse(std::string_view field) {
    // Tested first, because isValidSerial rejects an empty field and the user would be asked about
    // it.
    if (field.empty())
        return SerialField::KeepPanelSerial;
    return isValidSerial(field) ? SerialField::UseField : SerialField::AskUser;
}

std::int32_t correctedClock(std::int32_t stored) {
    // The range test of the panel's own firmware: value + 100 taken unsigned.
    const std::uint32_t shifted = static_cast<std::uint32_t>(stored) + 100u;
    // One comparison covers both ends: -100 becomes 0 and 100 becomes 200, both kept, while -101
    // wraps to 4294967295 and yields 0.
    return shifted > 200u ? 0 : stored;
}

std::optional<std::int32_t> parseClockCorrection(std::string_view field) {
    // from_chars accepts a leading '-' but not a '+', so "+25" needs its sign removed.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value, 10);
    // Requiring the parse to reach the end rejects "12a"; a value too large for 32 bits comes back
    // as an error.
    if (field.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// 0 is also the number of row 0, so the result alone does not tell an unknown code from that row.
std::uint16_t brandNumber(std::uint8_t brandCode) {
    for (std::size_t row = 0; row < ImageCatalogue::brandCount; ++row)
        if (ImageCatalogue::brandRow(row).brandCode == brandCode)
            return brandNumbers[row];
    return 0;
}

void markUpdated(Bytes& block, std::uint8_t brandCode) {
    // Two bytes, low one first: 12 is stored as 0C 00 at offsets 50 and 51.
    writeLe(block, brandNumberOffset, brandNumber(brandCode), 2);
    block[markerOffset] = markerValue;
    block[signatureOffset] = signatureValue;
}

} // namespace IdentityBlock
