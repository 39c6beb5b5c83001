#pragma once

#include "sim/bytes.h"

#include <atomic>
#include <chrono>
#include <cstddef>

namespace sim {

// Time one byte takes on the line: start bit, 8 data bits, parity, stop bit.
std::chrono::nanoseconds byteTime(int baud);

// Writes the bytes to a non-blocking descriptor. With `pace`, first waits
// as long as the request of `requestBytes` took to arrive on a real line,
// then sends no faster than the line rate. Gives up when `stop` is set or
// the descriptor fails; returns whether everything was written.
bool sendBytes(int fd, const Bytes& bytes, int baud, bool pace, std::size_t requestBytes,
               const std::atomic<bool>& stop);

} // namespace sim
