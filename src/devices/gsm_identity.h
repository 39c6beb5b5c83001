#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What the GSM communicator tells about itself: the release of its GSM module
// (an extended read) and its hardware generation (identity block, 26 bytes).
inline constexpr std::uint32_t gsmModuleReleaseAddress = 12;
inline constexpr std::uint32_t gsmModuleReleaseLength = 30;
inline constexpr std::uint32_t gsmIdentityLength = 26;

// The module's release text: the bytes up to the first zero byte.
std::string gsmModuleRelease(std::span<const std::uint8_t> bytes);

// The communicator firmware cannot run with these module releases, nor with
// any proper prefix of one of them (the empty text included).
bool gsmModuleReleaseRefused(std::string_view release);

// Hardware releases "2." and "3." (bytes 18-19) are the current generation.
bool gsmHasCurrentHardware(std::span<const std::uint8_t> identity);

// The 16-bit little-endian word at bytes `at`, `at` + 1.
std::uint16_t identityWord(std::span<const std::uint8_t> identity, std::size_t at);

// The calibration value at bytes 16-17 is kept only within -200 .. +200.
bool gsmCalibrationPlausible(std::span<const std::uint8_t> identity);
