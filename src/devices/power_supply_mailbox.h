#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The power supply takes its requests through a mailbox that the panel
// offers at the supply's bus position (bank 75): the PC writes a request into
// the mailbox, announces it at the request register, polls the status until
// the answer is ready and reads the answer from the mailbox. Everything goes
// over the process-wide panelLink(), which must be open.
namespace PowerSupplyMailbox {
inline constexpr std::uint8_t deviceClass = 74; // bank = class + 1
inline constexpr std::uint8_t bank = deviceClass + 1;
inline constexpr std::uint16_t requestRegister = 0x0400;
inline constexpr std::uint16_t statusRegister = 0x0430;
inline constexpr std::uint16_t mailbox = 0x04AE;
inline constexpr std::uint8_t answerReadyBit = 0x08; // in status byte 0

// Request kinds (byte 0 of a request).
inline constexpr std::uint8_t readRequest = 0x01;
inline constexpr std::uint8_t shortWriteRequest = 0x02;
inline constexpr std::uint8_t commandRequest = 0x38;
inline constexpr std::uint8_t writeRequest = 0x39;

// Data bytes one request carries at most: reads and short writes, and writes.
inline constexpr std::size_t maxShortData = 50;
inline constexpr std::size_t maxWriteData = 128;
// Header, data and data sum of the longest request.
inline constexpr std::size_t maxRequestLength = 5 + maxWriteData + 1;
// A read answer: 4 header bytes, the data, their sum.
inline constexpr std::size_t maxAnswerLength = 4 + maxShortData + 1;
// The answer of a write, a short write or a command.
inline constexpr std::size_t shortAnswerLength = 5;
} // namespace PowerSupplyMailbox

// One exchange: the request (its kind in byte 0, its header sum in byte 4)
// through the mailbox at bus position `page`; the answer of `answerLength`
// bytes is awaited for at most timeoutMs and checked by the rule of the
// request's kind. 0 on an accepted answer (copied to `answer` when given,
// which must hold answerLength bytes), 1 otherwise.
int mailboxExchange(std::span<const std::uint8_t> request, std::size_t answerLength, std::uint8_t page,
                    unsigned timeoutMs, std::uint8_t* answer = nullptr);

// Single requests; lengths above the kind's limit fail without sending anything. 0 or 1.
int mailboxRead(std::uint8_t* destination, std::uint16_t address, std::size_t length, std::uint8_t page,
                unsigned timeoutMs);
int mailboxWrite(const std::uint8_t* data, std::uint16_t address, std::size_t length, std::uint8_t page,
                 unsigned timeoutMs);
int mailboxShortWrite(const std::uint8_t* data, std::uint16_t address, std::size_t length, std::uint8_t page,
                      unsigned timeoutMs);
int mailboxCommand(std::uint8_t parameter1, std::uint8_t parameter2, std::uint8_t page, unsigned timeoutMs);

// Reads `length` bytes of the power supply's memory from `address` through the
// mailbox at bus position `page`, in requests of at most 50 bytes; each request
// waits at most timeoutMs for its answer. 0, or 1 when a request failed.
// The link's attached gauge follows the requests as it follows a block's frames.
int mailboxReadAny(std::uint8_t* destination, std::uint16_t address, std::size_t length, std::uint8_t page,
                   unsigned timeoutMs);
// The same for short writes.
int mailboxShortWriteAny(const std::uint8_t* data, std::uint16_t address, std::size_t length,
                         std::uint8_t page, unsigned timeoutMs);
