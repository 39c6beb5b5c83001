// The power supply's mailbox answers (status polls and answers read from
// the mailbox) through the panel. Input: which request, its address and
// length, then everything the panel answers.
#include "devices/power_supply_mailbox.h"
#include "support/fuzz_support.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    FuzzedPanel panel({data + 4, size - 4});
    const auto address = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
    const std::size_t length = data[3];
    constexpr std::uint8_t page = 3;
    constexpr unsigned timeoutMs = 50;
    std::array<std::uint8_t, 256> bytes{};
    switch (data[0] % 4) {
    case 0:
        mailboxReadAny(bytes.data(), address, length, page, timeoutMs);
        break;
    case 1:
        mailboxShortWriteAny(bytes.data(), address, length, page, timeoutMs);
        break;
    case 2:
        mailboxWrite(bytes.data(), address, length, page, timeoutMs);
        break;
    default:
        mailboxCommand(data[1], data[2], page, timeoutMs);
        break;
    }
    return 0;
}
