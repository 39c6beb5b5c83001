#pragma once

#include "sim/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sim::net {

// The newer network board's message protection: AES-128-CBC under the key
// MD5(user name + password), with the vector key[i] ^ i, padded with 1 to 16
// bytes that hold the pad count.
class BoardCrypto {
  public:
    BoardCrypto(const std::string& userName, const std::string& password);

    // Pads and encrypts.
    Bytes seal(const Bytes& plain) const;
    // Decrypts whole blocks, padding kept; nullopt for a length that is not whole blocks.
    std::optional<Bytes> decrypt(const Bytes& cipher) const;
    // Decrypts and removes a valid padding; nullopt when the padding is not valid.
    std::optional<Bytes> open(const Bytes& cipher) const;

  private:
    std::array<std::uint8_t, 16> key_{};
    std::array<std::uint8_t, 16> vector_{};
};

} // namespace sim::net
