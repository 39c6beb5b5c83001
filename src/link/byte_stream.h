#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A byte stream to a device: the serial port or a TCP connection. The frame
// protocol, its retries and the boot loaders' raw packets are written once
// against this; opening is the transport's own (a device and a speed, a host
// and a port). Every wait goes through the program's clock.
class ByteStream {
  public:
    virtual ~ByteStream() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Throws away everything received and not yet read.
    virtual void discardInput() = 0;
    // Writes all bytes: the count written (short only on failure), -1 when nothing could be written.
    virtual long writeAll(const std::uint8_t* data, std::size_t count) = 0;
    // Reads until count bytes are in, the other side hangs up or timeoutMs
    // has passed: the count read, -1 on error.
    virtual long readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) = 0;
    // True once a read has seen the other side hang up.
    virtual bool hungUp() const = 0;
    // The operating system's words for the last failure.
    virtual std::string failureText() const = 0;
};
