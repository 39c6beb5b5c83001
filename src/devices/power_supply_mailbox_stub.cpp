#include "devices/power_supply_mailbox.h"

// Stand-in until the power supply's mailbox is in this build: every request fails.
int mailboxReadAny(std::uint8_t*, std::uint16_t, std::size_t, std::uint8_t, unsigned) {
    return 1;
}

int mailboxShortWriteAny(const std::uint8_t*, std::uint16_t, std::size_t, std::uint8_t, unsigned) {
    return 1;
}
