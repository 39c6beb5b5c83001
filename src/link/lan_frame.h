#pragma once

#include "link/frame_codec.h"

#include <cstdint>

// The secure channel's request header: laid out like the plain frame header,
// but the command is always 0x00 (read) or 0x01 (write) and the bank byte
// goes out as given, for every bank.
FrameHeader buildSecureHeader(FrameDirection direction, std::uint32_t address, std::uint16_t length,
                              std::uint8_t bank, std::uint8_t page);
