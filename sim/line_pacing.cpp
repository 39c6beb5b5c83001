#include "sim/line_pacing.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace sim {
namespace {

constexpr int kBitsPerByte = 11;
constexpr std::chrono::milliseconds kStopCheck{50};

// Waits until the descriptor takes more bytes; false on stop or error.
bool waitWritable(int fd, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd p{fd, POLLOUT, 0};
        int rc = ::poll(&p, 1, static_cast<int>(kStopCheck.count()));
        if (rc > 0)
            return (p.revents & POLLOUT) != 0;
        if (rc < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool writeSome(int fd, const std::uint8_t* data, std::size_t count, const std::atomic<bool>& stop) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n > 0) {
            data += n;
            count -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!waitWritable(fd, stop)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::chrono::nanoseconds byteTime(int baud) {
    return std::chrono::nanoseconds(std::chrono::seconds(kBitsPerByte)) / std::max(baud, 1);
}

bool sendBytes(int fd, const Bytes& bytes, int baud, bool pace, std::size_t requestBytes,
               const std::atomic<bool>& stop) {
    if (!pace)
        return writeSome(fd, bytes.data(), bytes.size(), stop);
    using Clock = std::chrono::steady_clock;
    const auto perByte = byteTime(baud);
    const Clock::time_point start = Clock::now() + perByte * static_cast<long>(requestBytes);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (stop)
            return false;
        // Everything whose time has come goes out in one write.
        const auto elapsed = Clock::now() - start;
        std::size_t due =
            elapsed < Clock::duration::zero() ? 0 : static_cast<std::size_t>(elapsed / perByte) + 1;
        due = std::min(due, bytes.size());
        if (due > sent) {
            if (!writeSome(fd, bytes.data() + sent, due - sent, stop))
                return false;
            sent = due;
        }
        // Sleeps of about a millisecond, so the bytes of that time leave together, but
        // never past the moment the last byte is due: the reply must not end late.
        if (sent < bytes.size()) {
            const Clock::time_point nextDue = start + perByte * static_cast<long>(sent);
            const Clock::time_point lastDue = start + perByte * static_cast<long>(bytes.size() - 1);
            const Clock::time_point batchEnd = Clock::now() + std::chrono::milliseconds(1);
            std::this_thread::sleep_until(std::max(nextDue, std::min(batchEnd, lastDue)));
        }
    }
    return true;
}

} // namespace sim
