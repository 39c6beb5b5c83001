/*
 * Decrypts sealed replies and judges them by their last byte, the pad count: for a read it tells
 * how much is data, for a write whether the reply is accepted.
 */
#include "link/secure_reply.h"

#include <algorithm>
#include <vector>

namespace SecureReply {

int openRead(const SecureCipher& cipher, std::span<const std::uint8_t> sealed, std::uint8_t* destination,
             std::uint16_t length) {
    const std::vector<std::uint8_t> plain = cipher.open(sealed);
    if (plain.empty())
        return malformed;
    // 32 bytes ending in 12 leave 20. A pad byte above the size gives a negative number, hence the
    // signed type.
    const int dataLength = static_cast<int>(plain.size()) - plain.back();
    if (dataLength <= 0)
        return withoutData;
    // The board decides the reply's length; never copy more than was asked for.
    const int copied = std::min<int>(dataLength, length);
    std::copy_n(plain.begin(), copied, destination);
    return copied;
}

bool writeAccepted(const SecureCipher& cipher, std::span<const std::uint8_t> sealed) {
    const std::vector<std::uint8_t> answer = cipher.open(sealed);
    // The emptiness test must come first, as back() on an empty vector is undefined.
    return !answer.empty() && answer.back() <= SecureCipher::blockSize;
}

} // namespace SecureReply
