#include "link/serial_port.h"

#include "app/clock.h"
#include "text/program_texts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::optional<speed_t> speedOf(int baud) {
    switch (baud) {
    case 19200:
        return B19200;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return std::nullopt;
    }
}

SerialStatus statusOfOpenError(int osError) {
    switch (osError) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return SerialStatus::NoSuchPort;
    case EACCES:
    case EPERM:
        return SerialStatus::PermissionDenied;
    case EBUSY:
        return SerialStatus::Busy;
    default:
        return SerialStatus::Failed;
    }
}

// USB adapters deliver input in driver-sized chunks after a latency timer;
// low-latency mode shortens it. Drivers that do not know it refuse, which is fine.
void requestLowLatency(int fd) {
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(fd, TIOCSSERIAL, &serial);
}

bool isPseudoTerminal(int fd) {
    struct stat info {};
    // Unix98 pty slaves have the major numbers 136 to 143.
    return ::fstat(fd, &info) == 0 && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

// The settings the protocol depends on took; a pty may drop PARENB, as it has no wire.
bool lineSettingsTook(int fd, const termios& wanted, const termios& actual) {
    const tcflag_t essential = CSIZE | CSTOPB | PARODD | CRTSCTS | CREAD;
    const bool parityOk = (actual.c_cflag & PARENB) || isPseudoTerminal(fd);
    return (wanted.c_cflag & essential) == (actual.c_cflag & essential) && parityOk &&
           (actual.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (actual.c_iflag & (IXON | IXOFF)) == 0 &&
           cfgetispeed(&wanted) == cfgetispeed(&actual) && cfgetospeed(&wanted) == cfgetospeed(&actual);
}

} // namespace

SerialPort::~SerialPort() {
    close();
}

SerialStatus SerialPort::fail(SerialStatus status, int osError, const char* what) {
    lastErrorText_ = devicePath_ + ": " + what + (osError ? std::string(": ") + std::strerror(osError) : "");
    return status;
}

SerialStatus SerialPort::open(const std::string& devicePath, int baud) {
    close();
    devicePath_ = devicePath;
    baud_ = baud;
    lastErrorText_.clear();
    const auto speed = speedOf(baud);
    if (devicePath.empty() || !speed)
        return fail(SerialStatus::InvalidArgument, 0, "unsupported port or speed");

    // A regular file, a directory or a pipe is never opened: opening them could
    // create, block or touch something that is not a line to a device.
    struct stat info {};
    if (::stat(devicePath.c_str(), &info) == 0 && !S_ISCHR(info.st_mode))
        return fail(SerialStatus::NotATerminal, 0, "not a serial port");
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(statusOfOpenError(errno), errno, "cannot open");
    fd_ = fd;
    // A character device that is no terminal (/dev/null, /dev/zero) takes no line settings.
    if (!::isatty(fd_)) {
        close();
        return fail(SerialStatus::NotATerminal, 0, "not a serial port");
    }

    // Keep other programs off the line while it is ours.
    ::ioctl(fd_, TIOCEXCL);

    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) {
        const int error = errno;
        close();
        return fail(SerialStatus::Failed, error, "not a serial port");
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARODD | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | PARENB | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, *speed);
    ::cfsetospeed(&settings, *speed);

    // glibc reports EINVAL when a pty drops PARENB; what counts is what the port took.
    const int setResult = ::tcsetattr(fd_, TCSANOW, &settings);
    const int setError = errno;
    termios actual{};
    if (::tcgetattr(fd_, &actual) != 0 || !lineSettingsTook(fd_, settings, actual)) {
        close();
        return fail(SerialStatus::Failed, setResult != 0 ? setError : 0, "line settings refused");
    }

    requestLowLatency(fd_);
    ::tcflush(fd_, TCIOFLUSH);
    return SerialStatus::Ok;
}

void SerialPort::close() {
    if (fd_ < 0)
        return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

int SerialPort::readNow(std::uint8_t* buffer, std::size_t maxCount) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, maxCount);
        if (count >= 0)
            return static_cast<int>(count);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR) {
            // A pseudo-terminal whose other end went away, or a USB adapter pulled out.
            hungUp_ = errno == EIO || errno == ENXIO || errno == ENODEV;
            fail(SerialStatus::Failed, errno, "read failed");
            return -1;
        }
    }
}

int SerialPort::read(std::uint8_t* buffer, std::size_t count, unsigned timeoutMs) {
    if (fd_ < 0)
        return -1;
    hungUp_ = false;
    const Deadline deadline(timeoutMs);
    std::size_t received = 0;
    bool signalledReadable = false;
    while (received < count) {
        const int got = readNow(buffer + received, count - received);
        if (got < 0)
            return -1;
        // Readable yet empty: the line has hung up; waiting longer would only spin.
        if (got == 0 && signalledReadable) {
            hungUp_ = true;
            break;
        }
        received += static_cast<std::size_t>(got);
        if (got > 0) {
            signalledReadable = false;
            continue;
        }
        const WaitOutcome outcome = waitForDescriptorUntil(fd_, Readiness::Readable, deadline);
        hungUp_ = outcome == WaitOutcome::HungUp;
        if (outcome != WaitOutcome::Ready)
            break;
        signalledReadable = true;
    }
    return static_cast<int>(received);
}

int SerialPort::write(const std::uint8_t* data, std::size_t count, unsigned timeoutMs) {
    if (fd_ < 0)
        return -1;
    const Deadline deadline(timeoutMs);
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t written = ::write(fd_, data + sent, count - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            fail(SerialStatus::Failed, errno, "write failed");
            return -1;
        }
        if (waitForDescriptorUntil(fd_, Readiness::Writable, deadline) != WaitOutcome::Ready)
            break;
    }
    return static_cast<int>(sent);
}

long SerialPort::writeAll(const std::uint8_t* data, std::size_t count) {
    // Generous: the line has no flow control, so a write only waits for the wire.
    const auto timeoutMs =
        static_cast<unsigned>(count * 11 * 1000 / static_cast<std::size_t>(baud_) * 2 + 1000);
    return write(data, count, timeoutMs);
}

void SerialPort::discardInput() {
    if (fd_ < 0)
        return;
    ::tcflush(fd_, TCIFLUSH);
    // Bytes that slipped in after the flush; bounded so a chattering line cannot hold us.
    std::uint8_t scratch[256];
    for (int rounds = 0; rounds < 64 && readNow(scratch, sizeof scratch) > 0; ++rounds) {
    }
}

std::string serialOpenFailureText(SerialStatus status, const std::string& devicePath,
                                  const std::string& osErrorText) {
    switch (status) {
    case SerialStatus::PermissionDenied: {
        std::string groupName = "dialout";
        struct stat info {};
        if (::stat(devicePath.c_str(), &info) == 0)
            if (const struct group* owner = ::getgrgid(info.st_gid))
                groupName = owner->gr_name;
        return ProgramText::serialPortNotPermitted(devicePath, groupName);
    }
    case SerialStatus::Busy:
        return ProgramText::serialPortBusy(devicePath);
    case SerialStatus::NotATerminal:
        return ProgramText::notASerialPort(devicePath);
    default:
        return osErrorText;
    }
}
