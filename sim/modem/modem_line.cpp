/*
 * Connects a simulated modem to a pseudo-terminal server: bytes from the host go into the modem,
 * and its reply is sent back with the modem's own baud rate and pacing flag. The server's
 * callbacks drive the modem, while modem() hands out copies under the shared mutex.
 */
#include "sim/modem/modem_line.h"

#include "sim/line_pacing.h"

#include <array>
#include <unistd.h>

namespace sim::modem {

ModemLine::ModemLine(ModemConfig config) : modem_(std::move(config)) {}

ModemLine::~ModemLine() {
    stop();
}

void ModemLine::setLinkPath(std::string path) {
    server_.setLinkPath(std::move(path));
}

void ModemLine::start() {
    server_.start(
        {[this] { return modem_.expectsQuiet(); }, [this] { modem_.quiet(); }, [this] { receive(); }});
}

void ModemLine::stop() {
    server_.stop();
}

std::string ModemLine::ptyPath() const {
    return server_.ptyPath();
}

std::string ModemLine::slavePath() const {
    return server_.slavePath();
}

Modem ModemLine::modem() const {
    std::lock_guard lock(mutex_);
    return modem_;
}

// Holds the mutex only around the modem and the line, not while reading or sending, so that
// modem() need not wait for a slow transfer. Call it with the mutex free, since a std::mutex
// cannot be locked twice by one thread.
void ModemLine::receive() {
    std::array<std::uint8_t, 4096> buffer;
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = server_.line().masterFd();
    }
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0)
        return;
    Bytes reply;
    int baud;
    bool pace;
    {
        std::lock_guard lock(mutex_);
        reply = modem_.receive(buffer.data(), static_cast<std::size_t>(n), server_.line().hostBaud());
        baud = modem_.baud();
        pace = modem_.config().pace;
    }
    if (!reply.empty())
        sendBytes(fd, reply, baud, pace, static_cast<std::size_t>(n), server_.stopping());
}

} // namespace sim::modem
