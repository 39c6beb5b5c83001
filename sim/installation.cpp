#include "sim/installation.h"

#include "sim/boot/line_router.h"
#include "sim/bus/modelled_bus.h"
#include "sim/line_pacing.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace sim {
namespace {

// A frame's bytes arrive together; a pause this long ends an unfinished frame.
constexpr int kQuietGapMs = 50;

} // namespace

Installation::Installation(Scenario scenario)
    : panel_(scenario), session_(panel_, trace_, scenario.positionScramble), pace_(scenario.pace) {
    for (const Fault& fault : scenario.faults)
        session_.addFault(fault);
    if (!scenario.busDevices.empty())
        panel_.setDeviceBus(std::make_shared<bus::ModelledBus>(scenario.busDevices));
    session_.setGsmScenarios(scenario.gsmScenarios);
}

Installation::~Installation() {
    stop();
}

void Installation::setLinkPath(std::string path) {
    std::lock_guard lock(mutex_);
    linkPath_ = std::move(path);
}

bool Installation::setTraceFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    return trace_.writeTo(path);
}

void Installation::setDeviceBus(std::shared_ptr<DeviceBus> bus) {
    std::lock_guard lock(mutex_);
    panel_.setDeviceBus(std::move(bus));
}

void Installation::withDeviceBus(const std::function<void(DeviceBus&)>& inspect) {
    std::lock_guard lock(mutex_);
    inspect(panel_.deviceBus());
}

void Installation::replacePanel(const Scenario& scenario) {
    std::lock_guard lock(mutex_);
    panel_ = Panel(scenario);
    if (!scenario.busDevices.empty())
        panel_.setDeviceBus(std::make_shared<bus::ModelledBus>(scenario.busDevices));
}

void Installation::start() {
    if (thread_.joinable())
        return;
    std::lock_guard lock(mutex_);
    if (linkPath_.empty()) {
        char pattern[] = "/tmp/vesta-sim-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error(std::string("cannot make a directory for the link: ") +
                                     std::strerror(errno));
        privateDir_ = pattern;
        linkPath_ = privateDir_ + "/link";
    }
    line_ = std::make_unique<PtyLine>(linkPath_);
    line_->open();
    // Tests that drive the simulator in-process can have its trace when one fails.
    const char* tracePath = std::getenv("VESTA_SIM_TRACE");
    if (tracePath && *tracePath && !trace_.writing() && trace_.writeTo(tracePath, true))
        trace_.note("installation on " + linkPath_ + " (" + line_->slavePath() + ")");
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        line_.reset();
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    stopping_ = false;
    thread_ = std::thread(&Installation::serve, this);
}

void Installation::stop() {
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

void Installation::serve() {
    while (!stopping_) {
        int masterFd;
        int timeout;
        {
            std::lock_guard lock(mutex_);
            masterFd = line_->masterFd();
            timeout = session_.expectsQuiet() ? kQuietGapMs : -1;
        }
        std::array<pollfd, 2> fds{{{masterFd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}}};
        int rc = ::poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR)
            break;
        if (stopping_ || fds[1].revents)
            break;
        if (rc == 0) {
            std::lock_guard lock(mutex_);
            session_.quiet();
        } else if (fds[0].revents & POLLIN) {
            handleInput();
        } else if (fds[0].revents) {
            ::usleep(10000); // an error state of the line: do not spin on it
        }
    }
}

void Installation::handleInput() {
    std::array<std::uint8_t, 4096> buffer;
    std::vector<Outgoing> actions;
    {
        std::lock_guard lock(mutex_);
        ssize_t n = ::read(line_->masterFd(), buffer.data(), buffer.size());
        if (n <= 0)
            return;
        actions = boot::routeLineInput(panel_, session_, trace_, buffer.data(), static_cast<std::size_t>(n),
                                       line_->hostBaud());
    }
    framesChanged_.notify_all();
    perform(actions);
}

void Installation::perform(const std::vector<Outgoing>& actions) {
    for (const Outgoing& action : actions) {
        std::unique_lock lock(mutex_);
        if (action.hangUp) {
            try {
                line_->hangUp();
                trace_.note("line dropped; " + line_->linkPath() + " now leads to " + line_->slavePath());
            } catch (const std::exception& e) {
                trace_.note(std::string("hang-up failed: ") + e.what());
            }
            continue;
        }
        const int fd = line_->masterFd();
        lock.unlock();
        sendBytes(fd, action.wire, action.baud, pace_, action.requestBytes, stopping_);
    }
}

std::string Installation::ptyPath() const {
    std::lock_guard lock(mutex_);
    return linkPath_;
}

std::string Installation::slavePath() const {
    std::lock_guard lock(mutex_);
    return line_ ? line_->slavePath() : std::string();
}

int Installation::baud() const {
    std::lock_guard lock(mutex_);
    return panel_.baud();
}

void Installation::setBaud(int baud) {
    std::lock_guard lock(mutex_);
    panel_.setBaud(baud);
}

void Installation::injectFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    session_.addFault(fault);
}

void Installation::failNextFrames(FaultKind kind, int count) {
    std::lock_guard lock(mutex_);
    session_.addFault({kind, session_.counters().framesReceived + 1, count});
}

std::vector<TraceEntry> Installation::trace() const {
    std::lock_guard lock(mutex_);
    return trace_.entries();
}

std::vector<wire::Request> Installation::frames() const {
    std::lock_guard lock(mutex_);
    return session_.frames();
}

std::vector<MemoryWrite> Installation::writes() const {
    std::lock_guard lock(mutex_);
    return panel_.writes();
}

Counters Installation::counters() const {
    std::lock_guard lock(mutex_);
    return {session_.counters(), panel_.commands()};
}

Bytes Installation::memory(int bank, std::uint8_t page, std::uint32_t address, std::size_t length) {
    std::lock_guard lock(mutex_);
    return panel_.memory(bank, page, address, length);
}

void Installation::setMemory(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) {
    std::lock_guard lock(mutex_);
    panel_.setMemory(bank, page, address, data);
}

boot::PanelBootLoader Installation::bootLoader() const {
    std::lock_guard lock(mutex_);
    return panel_.bootLoader();
}

bool Installation::waitForFrames(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return framesChanged_.wait_for(lock, timeout,
                                   [&] { return session_.counters().framesReceived >= count; });
}

} // namespace sim
