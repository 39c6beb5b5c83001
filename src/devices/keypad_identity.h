#pragma once

#include <cstdint>
#include <span>

// What a keypad tells about itself: its kind (information block at 0x0456)
// and its boot loader (identity block at 0xFEC0, 26 bytes).
inline constexpr std::uint16_t keypadInformationAddress = 0x0456;
inline constexpr std::uint32_t keypadInformationLength = 11;
inline constexpr std::uint32_t keypadIdentityLength = 26;

enum class KeypadModel { Brisko, Quillo, TolmKb, TolmKa, NotUpdated };

// The kind bits of information byte 3.
std::uint8_t keypadKind(std::span<const std::uint8_t> information);

// Kinds 0x10 and 0x08 are Brisko and Quillo; 0x18 and 0x20 are never updated;
// any other kind is a TOLM-KB keypad in the first sweep and a TOLM-KA in the second.
KeypadModel keypadModel(std::uint8_t kind, bool firstSweep);

// Quillo and TOLM-KA keypads must pass the memory check first.
bool needsMemoryCheck(KeypadModel model);

// A new boot loader signs bytes 22-23 with 0x55 0xAA or bytes 22-25 with
// 0x00 0x00 0xFF 0xFF; without a signature the release at bytes 18-21 tells.
bool keypadHasNewBoot(std::span<const std::uint8_t> identity, std::uint8_t kind);

// TOLM-KB keypads with 0xA5 0xA5 at bytes 24-25 take the alternate image pair.
bool usesAlternateTolmKbImages(std::span<const std::uint8_t> identity);

// The memory check writes this text at 0x0C00 and reads it back.
inline constexpr std::uint16_t memoryCheckAddress = 0x0C00;
inline constexpr char memoryCheckText[] = "verifica 128k";
