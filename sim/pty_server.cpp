/*
 * Runs a thread that polls a pseudo-terminal and tells the device when bytes arrive or when the
 * line has gone quiet. start() makes the line and the wake pipe before the thread that uses them,
 * and stop() ends the thread before it takes them down. The owner's mutex covers the line and the
 * path strings; the thread lets go of it while it waits in poll().
 */
#include "sim/pty_server.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace sim {
namespace {

// A packet's bytes arrive together; a pause this long ends an unfinished one.
constexpr int kQuietGapMs = 50;

} // namespace

PtyServer::PtyServer(std::mutex& ownerMutex, std::string directoryName, std::string linkName)
    : mutex_(ownerMutex), directoryName_(std::move(directoryName)), linkName_(std::move(linkName)) {}

PtyServer::~PtyServer() {
    stop();
}

void PtyServer::setLinkPath(std::string path) {
    std::lock_guard lock(mutex_);
    linkPath_ = std::move(path);
}

void PtyServer::start(Device device) {
    if (thread_.joinable())
        return;
    std::lock_guard lock(mutex_);
    if (linkPath_.empty()) {
        std::string pattern = "/tmp/vesta-" + directoryName_ + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error(std::string("cannot make a directory for the link: ") +
                                     std::strerror(errno));
        privateDir_ = pattern;
        linkPath_ = privateDir_ + "/" + linkName_;
    }
    line_ = std::make_unique<PtyLine>(linkPath_);
    line_->open();
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        line_.reset();
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    device_ = std::move(device);
    stopping_ = false;
    thread_ = std::thread(&PtyServer::serve, this);
}

void PtyServer::stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe_[1], &wake, 1);
    // The join must come before the lock: serve() takes the same mutex on each round and could not
    // finish if it were held here. For the same reason the caller must not hold it.
    thread_.join();
    std::lock_guard lock(mutex_);
    // Destroying the line removes its link, which leaves the private directory empty, as rmdir()
    // requires.
    line_.reset();
    for (int& fd : wakePipe_) {
        ::close(fd);
        fd = -1;
    }
    if (!privateDir_.empty()) {
        ::rmdir(privateDir_.c_str());
        privateDir_.clear();
        // An emptied path makes the next start() create a fresh directory; a path set by the owner
        // is kept.
        linkPath_.clear();
    }
}

std::string PtyServer::ptyPath() const {
    std::lock_guard lock(mutex_);
    return linkPath_;
}

std::string PtyServer::slavePath() const {
    std::lock_guard lock(mutex_);
    return line_ ? line_->slavePath() : std::string();
}

void PtyServer::serve() {
    while (!stopping_) {
        int masterFd;
        int timeout;
        {
            std::lock_guard lock(mutex_);
            // Read again on each round because PtyLine::hangUp() replaces the descriptor.
            masterFd = line_->masterFd();
            timeout = device_.expectsQuiet() ? kQuietGapMs : -1;
        }
        std::array<pollfd, 2> fds{{{masterFd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}}};
        const int rc = ::poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR)
            break;
        if (stopping_ || fds[1].revents)
            break;
        // Only a finite timeout can end this way, so expectsQuiet() was true when the wait began.
        if (rc == 0) {
            std::lock_guard lock(mutex_);
            device_.quiet();
        } else if (fds[0].revents & POLLIN) {
            device_.readable();
        } else if (fds[0].revents) {
            ::usleep(10000); // an error state of the line: do not spin on it
        }
    }
}

} // namespace sim
