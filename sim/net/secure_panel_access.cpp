/*
 * Rewrites a secure header as a plain one and lets wire::decodeHeader() turn it into a panel
 * request.
 */
#include "sim/net/secure_panel_access.h"

namespace sim::net {

std::optional<wire::Request> panelRequestOf(const Bytes& secureHeader, const Bytes& writeData) {
    if (secureHeader.size() < wire::kHeaderSize || secureHeader[0] > 0x01)
        return std::nullopt;
    const bool write = secureHeader[0] == 0x01;
    const std::uint8_t bank = secureHeader[2];
    Bytes plain(secureHeader.begin(), secureHeader.begin() + wire::kHeaderSize);
    // Banks 255 and 254 become bank bytes 1 and 2, and bank 0 stays as it is. Other banks need the
    // device commands: a read of bank 5 becomes command 0x10 with bank byte 4.
    if (bank == 255 || bank == 254) {
        plain[2] = bank == 255 ? 1 : 2;
    } else if (bank != 0) {
        plain[0] = write ? 0x11 : 0x10;
        plain[2] = static_cast<std::uint8_t>(bank - 1);
    }
    // The bytes before it may have changed, so the sum is made anew.
    plain[7] = sum8(plain.data(), 7);
    std::optional<wire::Request> request = wire::decodeHeader(plain.data());
    if (!request)
        return std::nullopt;
    if (write) {
        if (writeData.size() != request->length)
            return std::nullopt;
        request->data = writeData;
    }
    return request;
}

} // namespace sim::net
