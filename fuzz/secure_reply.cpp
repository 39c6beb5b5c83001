// The newer network board's sealed replies to reads and writes of the
// secure channel. Input: read or write, the length asked, then the reply.
#include "link/secure_reply.h"

#include <cstddef>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SecureCipher cipher("admin", "vesta");
    if (size < 3)
        return 0;
    const std::span<const std::uint8_t> sealed(data + 3, size - 3);
    if (data[0] & 1) {
        SecureReply::writeAccepted(cipher, sealed);
        return 0;
    }
    const auto length = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
    std::vector<std::uint8_t> destination(length);
    const int copied = SecureReply::openRead(cipher, sealed, destination.data(), length);
    if (copied > static_cast<int>(length))
        __builtin_trap();
    return 0;
}
