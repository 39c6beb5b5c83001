/*
 * Encrypts and decrypts the board's messages with a key and a starting vector derived once from
 * the login. Every message starts again from the same vector, so messages can be decrypted
 * independently and in any order. seal and open are a pair; decrypt stops before the padding
 * check, for callers that hold only the first part of a message.
 */
#include "sim/net/board_crypto.h"

#include <mbedtls/aes.h>
#include <mbedtls/md5.h>

namespace sim::net {
namespace {

constexpr std::size_t kBlock = 16;

// chain is taken by value because mbedTLS overwrites the vector while it works; the member must
// stay unchanged for the next message.
Bytes cbc(const std::array<std::uint8_t, 16>& key, std::array<std::uint8_t, 16> chain, bool encrypt,
          const Bytes& in) {
    Bytes out(in.size());
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    if (encrypt)
        mbedtls_aes_setkey_enc(&aes, key.data(), 128);
    else
        mbedtls_aes_setkey_dec(&aes, key.data(), 128);
    mbedtls_aes_crypt_cbc(&aes, encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT, in.size(), chain.data(),
                          in.data(), out.data());
    mbedtls_aes_free(&aes);
    return out;
}

} // namespace

BoardCrypto::BoardCrypto(const std::string& userName, const std::string& password) {
    const std::string secret = userName + password;
    mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), key_.data());
    for (std::size_t i = 0; i < kBlock; ++i)
        vector_[i] = static_cast<std::uint8_t>(key_[i] ^ i);
}

Bytes BoardCrypto::seal(const Bytes& plain) const {
    Bytes padded(plain);
    // The pad is never 0: 5 bytes get 11 more, and 16 bytes get a whole extra block, so the last
    // byte is always a count.
    const std::size_t pad = kBlock - plain.size() % kBlock;
    padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
    return cbc(key_, vector_, true, padded);
}

std::optional<Bytes> BoardCrypto::decrypt(const Bytes& cipher) const {
    if (cipher.empty() || cipher.size() % kBlock != 0)
        return std::nullopt;
    return cbc(key_, vector_, false, cipher);
}

std::optional<Bytes> BoardCrypto::open(const Bytes& cipher) const {
    std::optional<Bytes> plain = decrypt(cipher);
    if (!plain)
        return std::nullopt;
    // back() is valid here because decrypt refuses empty input.
    const std::uint8_t pad = plain->back();
    if (pad == 0 || pad > kBlock)
        return std::nullopt;
    for (std::size_t i = plain->size() - pad; i < plain->size(); ++i)
        if ((*plain)[i] != pad)
            return std::nullopt;
    plain->resize(plain->size() - pad);
    return plain;
}

} // namespace sim::net
