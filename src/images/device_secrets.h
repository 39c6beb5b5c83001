#pragma once

#include <array>
#include <cstdint>

// Values the device firmware shares with this program. The device simulator
// uses these same values; they are data, not protocol code.
namespace device_secrets {

// Link key of brand rows 0, 1 and 2 (equal to each row's brand code).
inline constexpr std::array<std::uint8_t, 3> linkKeys{0x5A, 0xC3, 0x96};

// Position-scramble constants of the serial link: request byte i is XORed
// with (i + A), reply byte j with (j + B), both modulo 256.
inline constexpr std::uint8_t positionScrambleA = 0x37;
inline constexpr std::uint8_t positionScrambleB = 0x91;

// The newer network board's answer to the secure channel's login probe.
inline constexpr std::uint8_t loginProbeAnswer = 0x6B;

// Seven-byte flash ID codes of the bus devices' loader families.
inline constexpr std::array<std::uint8_t, 7> flashIdFamilyA{'L', 'D', 'R', '-', 'A', '0', '1'};
inline constexpr std::array<std::uint8_t, 7> flashIdFamilyB{'L', 'D', 'R', '-', 'B', '0', '1'};
inline constexpr std::array<std::uint8_t, 7> flashIdFamilyC{'L', 'D', 'R', '-', 'C', '0', '1'};

// The byte permutation under which application images are stored:
// a device maps each received byte s to imageScramble(s).
inline constexpr std::uint8_t imageScramble(std::uint8_t s) {
    return static_cast<std::uint8_t>((167u * s + 43u) % 256u);
}

} // namespace device_secrets
