#pragma once

#include "images/firmware_image.h"

#include <cstdint>

// The byte permutation under which application images are stored: a device
// maps each received byte s to ImageScrambleTable[s]. 256 bytes, embedded.
extern const FirmwareImage ImageScrambleTable;

// The index i with ImageScrambleTable[i] == plainByte: the stored form of a
// byte a procedure places into an application image. A linear search, as the
// table is tiny; a table that is not a permutation (a broken vendor file)
// gives the plain byte back rather than reading past the table.
std::uint8_t scrambleInverse(std::uint8_t plainByte);
