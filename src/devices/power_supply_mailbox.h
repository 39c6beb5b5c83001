#pragma once

#include <cstddef>
#include <cstdint>

// Reads `length` bytes of the power supply's memory from `address` through the
// mailbox at bus position `page`, in requests of at most 50 bytes; each request
// waits at most timeoutMs for its answer. 0, or 1 when a request failed.
int mailboxReadAny(std::uint8_t* destination, std::uint16_t address, std::size_t length, std::uint8_t page, unsigned timeoutMs);
// The same for short writes.
int mailboxShortWriteAny(const std::uint8_t* data, std::uint16_t address, std::size_t length, std::uint8_t page, unsigned timeoutMs);
