#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The host's end of the simulator's serial line for the simulator's own
// tests: frames built by hand from the protocol, not by the program's link.
namespace simhost {

using Bytes = std::vector<std::uint8_t>;

// Header of a read or write: command, page byte, bank byte as on the wire, 16-bit address and length.
Bytes header(std::uint8_t command, std::uint8_t page, std::uint8_t bankByte, std::uint16_t address,
             std::uint16_t length);
// Header of an extended read: device byte, bank byte, 24-bit address, 8-bit length.
Bytes extendedHeader(std::uint8_t device, std::uint8_t bankByte, std::uint32_t address, std::uint8_t length);

std::uint8_t sum(const Bytes& bytes);
Bytes join(Bytes a, const Bytes& b);

// The host's scramble: the link key, and the position scramble when `position` is set.
Bytes scrambleRequest(const Bytes& plain, std::uint8_t key, bool position = false);
Bytes unscrambleReply(const Bytes& wire, std::uint8_t key, bool position = false);

// A serial port opened on a path, set to raw 8E1 at the given rate.
class Port {
  public:
    explicit Port(const std::string& path, int baud = 57600);
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void setBaud(int baud);
    void reopen();

    bool send(const Bytes& bytes);
    // Up to `count` bytes, whatever has come when the time is up.
    Bytes receive(std::size_t count, std::chrono::milliseconds timeout);
    // True once the line has been seen to hang up.
    bool hungUp() const { return hungUp_; }

  private:
    std::string path_;
    int baud_;
    int fd_ = -1;
    bool hungUp_ = false;
};

// Sends a scrambled request and returns the unscrambled reply of up to `count` bytes.
Bytes exchange(Port& port, const Bytes& request, std::size_t count, std::uint8_t key, bool position = false,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

} // namespace simhost
