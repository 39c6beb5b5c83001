/*
 * Builds a pseudo-terminal pair and keeps a symbolic link aimed at its slave side. open() and
 * hangUp() both make a pair first and move the link second, and take the new descriptors into the
 * members only once the link is in place. close() undoes this and does nothing on a line that is
 * not open.
 */
#include "sim/pty_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

// Reads errno, so it has to follow the failed call directly; a caller with other work in between
// must save and restore errno.
[[noreturn]] void failWith(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int baudOf(speed_t speed) {
    switch (speed) {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

} // namespace

PtyLine::Pair PtyLine::makePair() {
    Pair pair;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    // Until the host sets a rate of its own, hostBaud() reports this one.
    cfsetspeed(&raw, B57600);
    if (openpty(&pair.master, &pair.slave, name, &raw, nullptr) != 0)
        failWith("cannot make a pseudo-terminal");
    pair.slavePath = name;
    for (int fd : {pair.master, pair.slave})
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(pair.master, F_SETFL, fcntl(pair.master, F_GETFL) | O_NONBLOCK);
    return pair;
}

void PtyLine::pointLinkAt(const std::string& target) {
    struct stat existing {};
    // lstat() looks at the link itself rather than its target, so a real file or directory at this
    // path is refused instead of replaced.
    if (lstat(linkPath_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        errno = EEXIST;
        failWith(linkPath_ + " exists and is not a symbolic link");
    }
    // A new link renamed over the old one: the host never sees the path missing.
    const std::string temporary = linkPath_ + ".new";
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0)
        failWith("cannot make the link " + temporary);
    if (::rename(temporary.c_str(), linkPath_.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        failWith("cannot place the link " + linkPath_);
    }
}

void PtyLine::open() {
    Pair pair = makePair();
    try {
        pointLinkAt(pair.slavePath);
    } catch (...) {
        ::close(pair.master);
        ::close(pair.slave);
        throw;
    }
    master_ = pair.master;
    heldSlave_ = pair.slave;
    slavePath_ = pair.slavePath;
}

void PtyLine::hangUp() {
    Pair fresh = makePair();
    // The link moves before the old pair is closed, so a host that sees its port fail can reopen
    // the path at once and get the new line.
    pointLinkAt(fresh.slavePath);
    ::close(heldSlave_);
    ::close(master_);
    master_ = fresh.master;
    heldSlave_ = fresh.slave;
    slavePath_ = fresh.slavePath;
}

void PtyLine::close() {
    if (master_ < 0)
        return;
    char target[512];
    // readlink() adds no terminating zero, hence the explicit length n. The comparison leaves
    // alone a link that has since been pointed elsewhere.
    ssize_t n = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == slavePath_)
        ::unlink(linkPath_.c_str());
    ::close(heldSlave_);
    ::close(master_);
    master_ = heldSlave_ = -1;
}

int PtyLine::hostBaud() const {
    termios settings{};
    // After close() the descriptor is -1, so this call fails and the rate reads 0.
    if (tcgetattr(master_, &settings) != 0)
        return 0;
    return baudOf(cfgetospeed(&settings));
}

} // namespace sim
