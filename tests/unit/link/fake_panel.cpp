/*
 * Plays the panel's end of a serial link over a pseudo-terminal. The constructor starts a thread
 * that loops in serve(): it receives and unscrambles an 8-byte header, checks its sum, takes any
 * write data, records the request, calls the test's hook and answers, altered by the next scripted
 * fault. Requests, faults, registers and the hook are shared with the test's thread under mutex_,
 * while the stop flag and the answer count are atomic.
 */
#include "fake_panel.h"

#include "images/device_secrets.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int frameTimeoutMs = 1200;
constexpr int lateMarginMs = 300;

std::uint8_t sum(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    std::uint8_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total = static_cast<std::uint8_t>(total + bytes[i]);
    return total;
}

} // namespace

FakePanel::FakePanel(std::uint8_t key, bool positionScramble)
    : key_(key), positionScramble_(positionScramble) {
    ::openpty(&master_, &slave_, nullptr, nullptr, nullptr);
    // Raw mode keeps the terminal layer from echoing, translating or line-buffering bytes, which
    // would corrupt binary frames.
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    char pattern[] = "/tmp/fake_panel_XXXXXX";
    directory_ = ::mkdtemp(pattern);
    linkPath_ = directory_ / "com";
    std::filesystem::create_symlink(::ttyname(slave_), linkPath_);
    // Started last, because serve() uses the descriptor set up above at once.
    thread_ = std::thread([this] { serve(); });
}

FakePanel::~FakePanel() {
    // receive() looks at the flag when a 20 ms poll brings nothing, so the join also waits for a
    // running hook or late answer. The descriptors are closed only after it, since the thread
    // still polls and reads master_ until then.
    stop_ = true;
    thread_.join();
    ::close(master_);
    ::close(slave_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void FakePanel::script(const std::vector<Fault>& faults) {
    std::lock_guard lock(mutex_);
    faults_.assign(faults.begin(), faults.end());
}

void FakePanel::setRegister(std::uint16_t address, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    registers_[address] = bytes;
}

void FakePanel::onRequest(std::function<void(const Request&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

std::vector<FakePanel::Request> FakePanel::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool FakePanel::waitForAnswers(int count, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The count runs from construction, not from this call, so a second wait must ask for the
    // running total.
    while (answersSent_ < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool FakePanel::receive(std::uint8_t* buffer, std::size_t offset, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        pollfd entry{master_, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) {
            if (stop_)
                return false;
            continue;
        }
        const ssize_t n = ::read(master_, buffer + got, count - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
    }
    for (std::size_t i = 0; i < count; ++i) {
        buffer[i] ^= key_;
        if (positionScramble_)
            buffer[i] ^= static_cast<std::uint8_t>(offset + i + device_secrets::positionScrambleA);
    }
    return true;
}

void FakePanel::skipUntilQuiet() {
    std::uint8_t scratch[256];
    pollfd entry{master_, POLLIN, 0};
    while (::poll(&entry, 1, 50) > 0 && ::read(master_, scratch, sizeof scratch) > 0) {
    }
}

void FakePanel::serve() {
    std::uint8_t header[8];
    while (receive(header, 0, sizeof header)) {
        if (header[7] != static_cast<std::uint8_t>(header[0] + header[1] + header[2] + header[3] + header[4] +
                                                   header[5] + header[6])) {
            // Draining ends after 50 ms without input, so the next header is read from its first
            // byte.
            skipUntilQuiet(); // not a header under this panel's key: wait for the next request
            continue;
        }
        Request request;
        request.command = header[0];
        request.pageByte = header[1];
        request.bankByte = header[2];
        request.address = static_cast<std::uint32_t>(header[3] << 8 | header[4]);
        // An extended read carries address bits 16-23 in byte 5, which leaves byte 6 alone for the
        // length: bytes 0x34, 0x56, 0x12 give address 0x123456.
        if (request.command == 0x30) {
            request.address |= static_cast<std::uint32_t>(header[5]) << 16;
            request.length = header[6];
        } else {
            request.length = static_cast<std::uint16_t>(header[5] << 8 | header[6]);
            // With these bank bytes the page byte holds address bits 16-23: page 0x01 with 0x23,
            // 0x45 gives 0x12345.
            if (request.command <= 0x01 && (request.bankByte == 1 || request.bankByte == 2))
                request.address |= static_cast<std::uint32_t>(request.pageByte) << 16;
        }
        if (request.isWrite()) {
            request.data.resize(request.length);
            // The data continues the request's position count after the header, so its first byte
            // is unscrambled as position 8, not 0.
            if (!receive(request.data.data(), sizeof header, request.length))
                return;
        }

        Fault fault = Fault::None;
        std::function<void(const Request&)> hook;
        {
            // Recorded before answering, so a test that has received the answer finds the request
            // in requests(). Each recorded request uses up one scripted fault; a header with a
            // wrong sum uses none.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            if (!faults_.empty()) {
                fault = faults_.front();
                faults_.pop_front();
            }
            // The hook is copied and then called without the lock, so it may itself call script(),
            // setRegister() or requests() without deadlock.
            hook = hook_;
        }
        if (hook)
            hook(request);
        answer(request, fault);
    }
}

std::vector<std::uint8_t> FakePanel::dataFor(const Request& request) const {
    std::vector<std::uint8_t> data(request.length);
    std::lock_guard lock(mutex_);
    // The lookup matches the start address only: with a register at 0x4005, a read from 0x4006
    // gets pattern bytes, as does the part of a read beyond the stored string.
    const auto found = request.bankByte == 0 && request.command == 0x00
                           ? registers_.find(static_cast<std::uint16_t>(request.address))
                           : registers_.end();
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (found != registers_.end() && i < found->second.size())
            data[i] = static_cast<std::uint8_t>(found->second[i]);
        else
            data[i] = patternByte(request.address + static_cast<std::uint32_t>(i));
    }
    return data;
}

void FakePanel::answer(const Request& request, Fault fault) {
    std::vector<std::uint8_t> reply;
    if (request.isWrite()) {
        reply.push_back(sum(request.data, request.data.size()));
    } else {
        reply = dataFor(request);
        reply.push_back(sum(reply, reply.size()));
    }
    switch (fault) {
    case Fault::None:
        break;
    case Fault::Silent:
        // Nothing is sent or counted, so waitForAnswers() does not see this request.
        return;
    case Fault::BadChecksum:
        reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
        break;
    case Fault::Short:
        // A write's one-byte acknowledge shrinks to zero bytes here, yet send() still counts it as
        // an answer.
        reply.resize(reply.size() / 2);
        break;
    case Fault::Late:
        // The delay grows with the data: for 5 bytes it is 1200 + 50 + 300 = 1550 ms.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(frameTimeoutMs + 10 * request.length + lateMarginMs));
        break;
    }
    send(std::move(reply));
}

void FakePanel::send(std::vector<std::uint8_t> reply) {
    // Reply positions start again at 0, independent of the request's length.
    for (std::size_t j = 0; j < reply.size(); ++j) {
        if (positionScramble_)
            reply[j] ^= static_cast<std::uint8_t>(j + device_secrets::positionScrambleB);
        reply[j] ^= key_;
    }
    std::size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::write(master_, reply.data() + sent, reply.size() - sent);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ++answersSent_;
}
