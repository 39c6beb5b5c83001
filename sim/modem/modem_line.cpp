#include "sim/modem/modem_line.h"

#include "sim/line_pacing.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace sim::modem {
namespace {

// A packet's bytes arrive together; a pause this long ends an unfinished one.
constexpr int kQuietGapMs = 50;

} // namespace

ModemLine::ModemLine(ModemConfig config) : modem_(std::move(config)) {}

ModemLine::~ModemLine() {
    stop();
}

void ModemLine::setLinkPath(std::string path) {
    std::lock_guard lock(mutex_);
    linkPath_ = std::move(path);
}

void ModemLine::start() {
    if (thread_.joinable())
        return;
    std::lock_guard lock(mutex_);
    if (linkPath_.empty()) {
        char pattern[] = "/tmp/vesta-modem-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error(std::string("cannot make a directory for the link: ") +
                                     std::strerror(errno));
        privateDir_ = pattern;
        linkPath_ = privateDir_ + "/modem";
    }
    line_ = std::make_unique<PtyLine>(linkPath_);
    line_->open();
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        line_.reset();
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    stopping_ = false;
    thread_ = std::thread(&ModemLine::serve, this);
}

void ModemLine::stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe_[1], &wake, 1);
    thread_.join();
    std::lock_guard lock(mutex_);
    line_.reset();
    for (int& fd : wakePipe_) {
        ::close(fd);
        fd = -1;
    }
    if (!privateDir_.empty()) {
        ::rmdir(privateDir_.c_str());
        privateDir_.clear();
        linkPath_.clear();
    }
}

std::string ModemLine::ptyPath() const {
    std::lock_guard lock(mutex_);
    return linkPath_;
}

std::string ModemLine::slavePath() const {
    std::lock_guard lock(mutex_);
    return line_ ? line_->slavePath() : std::string();
}

Modem ModemLine::modem() const {
    std::lock_guard lock(mutex_);
    return modem_;
}

void ModemLine::serve() {
    std::array<std::uint8_t, 4096> buffer;
    while (!stopping_) {
        int fd;
        int timeout;
        {
            std::lock_guard lock(mutex_);
            fd = line_->masterFd();
            timeout = modem_.expectsQuiet() ? kQuietGapMs : -1;
        }
        std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}}};
        const int rc = ::poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR)
            break;
        if (stopping_ || fds[1].revents)
            break;
        if (rc == 0) {
            std::lock_guard lock(mutex_);
            modem_.quiet();
            continue;
        }
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents)
                ::usleep(10000); // an error state of the line: do not spin on it
            continue;
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0)
            continue;
        Bytes reply;
        int baud;
        bool pace;
        {
            std::lock_guard lock(mutex_);
            reply = modem_.receive(buffer.data(), static_cast<std::size_t>(n), line_->hostBaud());
            baud = modem_.baud();
            pace = modem_.config().pace;
        }
        if (!reply.empty())
            sendBytes(fd, reply, baud, pace, static_cast<std::size_t>(n), stopping_);
    }
}

} // namespace sim::modem
