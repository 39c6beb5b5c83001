#pragma once

#include <array>
#include <cstdint>

// The byte permutation under which application images are stored: a device
// maps each received byte s to ImageScrambleTable[s].
extern const std::array<std::uint8_t, 256> ImageScrambleTable;

// The index i with ImageScrambleTable[i] == plainByte: the stored form of a
// byte a procedure places into an application image.
std::uint8_t scrambleInverse(std::uint8_t plainByte);
