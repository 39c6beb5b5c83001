/*
 * Encrypts and decrypts messages with AES-128 in CBC mode through Mbed TLS. The constructor
 * derives key and vector from the credentials; seal pads before encrypting, open checks the length
 * before decrypting, and both end in runCbc. An empty result signals failure, and callers of open
 * must interpret the padding themselves.
 */
#include "link/secure_cipher.h"

#include <mbedtls/aes.h>
#include <mbedtls/md5.h>

namespace {

enum class Direction { Encrypt, Decrypt };

std::vector<std::uint8_t> runCbc(const SecureCipher::Block& key, const SecureCipher::Block& iv,
                                 Direction direction, std::span<const std::uint8_t> input) {
    // CBC adds no bytes, so output matches input in size. The input must be whole blocks, which
    // seal and open both ensure.
    std::vector<std::uint8_t> output(input.size());
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    const int keyResult = direction == Direction::Encrypt ? mbedtls_aes_setkey_enc(&aes, key.data(), 128)
                                                          : mbedtls_aes_setkey_dec(&aes, key.data(), 128);
    // The library overwrites the vector it is given with the last block.
    SecureCipher::Block chain = iv;
    const int mode = direction == Direction::Encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
    // A failed key setup skips the cipher call and passes its own code on to the check below.
    const int result = keyResult != 0 ? keyResult
                                      : mbedtls_aes_crypt_cbc(&aes, mode, input.size(), chain.data(),
                                                              input.data(), output.data());
    // Released before the result is checked, so that success and failure both free the context.
    mbedtls_aes_free(&aes);
    if (result != 0)
        output.clear();
    return output;
}

} // namespace

SecureCipher::SecureCipher(std::string_view userName, std::string_view password) {
    std::vector<std::uint8_t> secret(userName.begin(), userName.end());
    secret.insert(secret.end(), password.begin(), password.end());
    mbedtls_md5_ret(secret.data(), secret.size(), key_.data());
    // Needs the finished key: a key byte of 0x0F at index 5 gives 0x0F ^ 5 = 0x0A.
    for (std::size_t i = 0; i < blockSize; ++i)
        iv_[i] = static_cast<std::uint8_t>(key_[i] ^ i);
}

std::vector<std::uint8_t> SecureCipher::seal(std::span<const std::uint8_t> plaintext) const {
    std::vector<std::uint8_t> padded(plaintext.begin(), plaintext.end());
    // Never zero: 20 bytes get 12 bytes of value 12, and 16 bytes get a whole extra block of value
    // 16.
    const std::size_t padCount = sealedSize(plaintext.size()) - plaintext.size();
    padded.insert(padded.end(), padCount, static_cast<std::uint8_t>(padCount));
    return runCbc(key_, iv_, Direction::Encrypt, padded);
}

std::vector<std::uint8_t> SecureCipher::open(std::span<const std::uint8_t> ciphertext) const {
    if (ciphertext.empty() || ciphertext.size() % blockSize != 0)
        return {};
    return runCbc(key_, iv_, Direction::Decrypt, ciphertext);
}
