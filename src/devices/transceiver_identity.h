#pragma once

#include <cstdint>
#include <span>

// The wireless transceiver's name block: 26 bytes at 0xFEB0, the unit's name
// at 0xFEBA-0xFEC9; its first 10 bytes are the identity data kept across updates.
inline constexpr std::uint16_t transceiverNameBlockAddress = 0xFEB0;
inline constexpr std::uint32_t transceiverNameBlockLength = 26;
inline constexpr std::uint32_t transceiverIdentityLength = 10;

// True when the name block names the TOLM-M INTERFACE unit.
bool isTransceiverName(std::span<const std::uint8_t> nameBlock);
