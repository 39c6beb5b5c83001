/*
 * Interprets the bytes the communicator reports about itself, without any access to the device.
 * The results decide whether it may be updated, which hardware generation it belongs to and
 * whether its calibration value is kept.
 */
#include "devices/gsm_identity.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 18> refusedModuleReleases{
    "1137B02SIM900M64_ST",     "1137B02SIM900M32_ST",     "1137B03SIM900M64_ST",
    "1137B04SIM900M64_ST",     "1137B05SIM900M64_ST",     "1137B06SIM900M64_ST",
    "1137B06SIM900M64_ST_SIM", "1137B02SIM900M64_ST_MMS", "1137B07SIM900M64_ST",
    "1137B08SIM900M64_ST",     "1137B09SIM900M64_ST",     "1137B10SIM900M64_ST",
    "1137B03SIM900M64_ST_MMS", "1137B11SIM900M64_ST",     "1137B09SIM900M64_ST_DTMF_JD_MMS",
    "1137B04SIM900M64_ST_EAT", "1137B04SIM900M64_ST_MMS", "1137B11SIM900M64_ST_TCP_SERVER",
};

} // namespace

std::string gsmModuleRelease(std::span<const std::uint8_t> bytes) {
    // Without a zero byte the whole span becomes the text.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

bool gsmModuleReleaseRefused(std::string_view release) {
    // The listed name must start with the reported one, not the reverse: "1137B02" is refused, but
    // a listed name with unlisted text added is not.
    return std::any_of(refusedModuleReleases.begin(), refusedModuleReleases.end(),
                       [release](std::string_view listed) { return listed.starts_with(release); });
}

bool gsmHasCurrentHardware(std::span<const std::uint8_t> identity) {
    if (identity.size() < 20 || identity[19] != '.')
        return false;
    return identity[18] == '2' || identity[18] == '3';
}

std::uint16_t identityWord(std::span<const std::uint8_t> identity, std::size_t at) {
    if (identity.size() < at + 2)
        return 0;
    // Low byte first: 0x38, 0xFF give 0xFF38, which the calibration check reads as the signed
    // value -200, just within its range.
    return static_cast<std::uint16_t>(identity[at] | identity[at + 1] << 8);
}

bool gsmCalibrationPlausible(std::span<const std::uint8_t> identity) {
    const auto value = static_cast<std::int16_t>(identityWord(identity, 16));
    return value >= -200 && value <= 200;
}
