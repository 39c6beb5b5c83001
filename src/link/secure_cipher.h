#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The cipher of the newer network board's secure channel: AES-128-CBC whose
// key is MD5(user name + password) and whose initialisation vector is the key
// with byte i XORed with i, the same for every message in both directions.
class SecureCipher {
  public:
    static constexpr std::size_t blockSize = 16;
    using Block = std::array<std::uint8_t, blockSize>;

    SecureCipher(std::string_view userName, std::string_view password);

    const Block& key() const { return key_; }
    const Block& initialisationVector() const { return iv_; }

    // Pads the plaintext with 1 to 16 bytes holding the pad count and encrypts it:
    // L bytes become (L / 16 + 1) * 16.
    std::vector<std::uint8_t> seal(std::span<const std::uint8_t> plaintext) const;
    // Decrypts whole blocks and keeps the padding; empty when the length is not
    // a positive multiple of 16.
    std::vector<std::uint8_t> open(std::span<const std::uint8_t> ciphertext) const;

    // The padded size of a plaintext of the given length.
    static std::size_t sealedSize(std::size_t plaintextLength) {
        return (plaintextLength / blockSize + 1) * blockSize;
    }

  private:
    Block key_{};
    Block iv_{};
};
