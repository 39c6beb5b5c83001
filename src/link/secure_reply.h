#pragma once

#include "link/secure_cipher.h"

#include <cstdint>
#include <span>

// What the newer network board's sealed replies say, once received whole.
namespace SecureReply {

inline constexpr int withoutData = -1;
inline constexpr int malformed = -2;

// A read's reply: the data bytes copied to destination (never more than
// length), withoutData when its padding leaves none, malformed when it is no
// whole number of blocks.
int openRead(const SecureCipher& cipher, std::span<const std::uint8_t> sealed, std::uint8_t* destination,
             std::uint16_t length);

// A write's reply block: true when its pad byte is one a sealed block can hold.
bool writeAccepted(const SecureCipher& cipher, std::span<const std::uint8_t> sealed);

} // namespace SecureReply
