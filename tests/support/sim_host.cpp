/*
 * Plays the host on the simulator's serial line. A request is built as a header with its checksum,
 * optionally joined with data, then scrambled and sent; the reply is collected until it is
 * complete, the time is up or the line hangs up, and then unscrambled. Port owns the descriptor
 * and can reopen the same path after a hang-up.
 */
#include "sim_host.h"

#include "images/device_secrets.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace simhost {
namespace {

// A rate that is not listed falls back to 57600, which is also Port's default.
speed_t speedOf(int baud) {
    switch (baud) {
    case 19200:
        return B19200;
    case 115200:
        return B115200;
    default:
        return B57600;
    }
}

constexpr std::uint8_t kPositionA = device_secrets::positionScrambleA;
constexpr std::uint8_t kPositionB = device_secrets::positionScrambleB;

} // namespace

Bytes header(std::uint8_t command, std::uint8_t page, std::uint8_t bankByte, std::uint16_t address,
             std::uint16_t length) {
    Bytes h{command,
            page,
            bankByte,
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length)};
    h.push_back(sum(h));
    return h;
}

Bytes extendedHeader(std::uint8_t device, std::uint8_t bankByte, std::uint32_t address, std::uint8_t length) {
    // The address goes out as middle, low and then high byte: 0x012345 becomes 23 45 01.
    Bytes h{0x30,
            device,
            bankByte,
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address),
            static_cast<std::uint8_t>(address >> 16),
            length};
    h.push_back(sum(h));
    return h;
}

// Adds up modulo 256. The headers append it last, so it covers the seven bytes before it.
std::uint8_t sum(const Bytes& bytes) {
    unsigned s = 0;
    for (std::uint8_t b : bytes)
        s += b;
    return static_cast<std::uint8_t>(s);
}

Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The position counts from the start of the buffer, so a frame has to be scrambled in one piece.
// Replies use a different position constant, which is why this function cannot undo them.
Bytes scrambleRequest(const Bytes& plain, std::uint8_t key, bool position) {
    Bytes out(plain);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (position)
            out[i] ^= static_cast<std::uint8_t>(i + kPositionA);
        out[i] ^= key;
    }
    return out;
}

Bytes unscrambleReply(const Bytes& wire, std::uint8_t key, bool position) {
    Bytes out(wire);
    for (std::size_t j = 0; j < out.size(); ++j) {
        out[j] ^= key;
        if (position)
            out[j] ^= static_cast<std::uint8_t>(j + kPositionB);
    }
    return out;
}

Port::Port(const std::string& path, int baud) : path_(path), baud_(baud) {
    reopen();
}

Port::~Port() {
    if (fd_ >= 0)
        ::close(fd_);
}

void Port::reopen() {
    if (fd_ >= 0)
        ::close(fd_);
    hungUp_ = false;
    // O_NOCTTY keeps the line from becoming the controlling terminal, where a hang-up could signal
    // the whole test process.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0)
        setBaud(baud_);
}

void Port::setBaud(int baud) {
    baud_ = baud;
    termios t{};
    if (tcgetattr(fd_, &t) != 0)
        return;
    // cfmakeraw clears the parity and size bits, so it must run before they are set.
    cfmakeraw(&t);
    t.c_cflag |= CS8 | PARENB | CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARODD | CSTOPB | CRTSCTS);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetspeed(&t, speedOf(baud));
    tcsetattr(fd_, TCSANOW, &t); // a pseudo-terminal drops PARENB; the rate is what matters here
    // Discards input not yet read, so replies must be collected before the rate is changed.
    tcflush(fd_, TCIFLUSH);
}

bool Port::send(const Bytes& bytes) {
    return fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

Bytes Port::receive(std::size_t count, std::chrono::milliseconds timeout) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0 && out.size() < count && !hungUp_) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() < 0)
            break;
        // The time left is rounded down to whole milliseconds; the added one keeps the last
        // fraction from turning into a busy loop.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0)
            continue;
        std::uint8_t buffer[512];
        // Reads no more than is still wanted, so further bytes stay queued for the next call.
        ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
        // EAGAIN alone only means that nothing was there. Other errors, an end of file or POLLHUP
        // mark the line as hung up and end the loop.
        if (n > 0)
            out.insert(out.end(), buffer, buffer + n);
        else if ((n < 0 && errno != EAGAIN) || n == 0 || (p.revents & POLLHUP))
            hungUp_ = true;
    }
    return out;
}

Bytes exchange(Port& port, const Bytes& request, std::size_t count, std::uint8_t key, bool position,
               std::chrono::milliseconds timeout) {
    // A failed send is not reported here; it shows as a short or empty reply.
    port.send(scrambleRequest(request, key, position));
    return unscrambleReply(port.receive(count, timeout), key, position);
}

} // namespace simhost
