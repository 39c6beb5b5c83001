#pragma once

#include "link/byte_stream.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Outcome of a serial port call; the OS error text travels alongside.
enum class SerialStatus {
    Ok,
    InvalidArgument,  // unsupported baud rate, empty device name, port not open
    NoSuchPort,       // the device does not exist
    PermissionDenied, // the device exists but this user may not open it
    Busy,             // another program holds the port
    NotATerminal,     // the path is a file, a directory or a device that is no serial port
    Failed,           // any other OS failure
};

// One serial port on a termios device: 8 data bits, even parity, 1 stop bit,
// no flow control, raw. Its time-outs are real time; the waits go through the
// program's clock (waitForDescriptor), which keeps the window alive.
class SerialPort : public ByteStream {
  public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device at 19200, 57600 or 115200 baud.
    SerialStatus open(const std::string& devicePath, int baud);
    bool isOpen() const override { return fd_ >= 0; }
    void close() override;

    // Reads what is waiting, up to maxCount bytes: the count, 0 when nothing waits, -1 on error.
    int readNow(std::uint8_t* buffer, std::size_t maxCount);
    // Reads until count bytes are in or timeoutMs has passed: the count read, -1 on error.
    int read(std::uint8_t* buffer, std::size_t count, unsigned timeoutMs);
    // Writes all bytes unless timeoutMs passes first: the count written, -1 on error.
    int write(const std::uint8_t* data, std::size_t count, unsigned timeoutMs);
    // Throws away everything received and not yet read.
    void discardInput() override;

    // The byte stream of the link: writes wait as long as the line needs at its speed, and then some.
    long writeAll(const std::uint8_t* data, std::size_t count) override;
    long readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) override {
        return read(destination, count, timeoutMs);
    }
    bool hungUp() const override { return hungUp_; }
    std::string failureText() const override { return lastErrorText_; }

    const std::string& devicePath() const { return devicePath_; }
    int baud() const { return baud_; }
    // The OS's words for the last failure, with the device name ("/dev/ttyUSB0: Permission denied").
    const std::string& lastErrorText() const { return lastErrorText_; }

  private:
    SerialStatus fail(SerialStatus status, int osError, const char* what);

    int fd_ = -1;
    bool hungUp_ = false;
    int baud_ = 0;
    std::string devicePath_;
    std::string lastErrorText_;
};

// The user's remedy for a port that could not be opened, in the current
// language: for a permission failure it names the device and the group that
// owns it; for a path that is no serial port, where to change it; otherwise the OS text.
std::string serialOpenFailureText(SerialStatus status, const std::string& devicePath,
                                  const std::string& osErrorText);
