/*
 * Serves a simulated panel on a pseudo-terminal while other threads configure and inspect it. The
 * server calls handleInput() when the line has data; it reads and routes the bytes under mutex_,
 * which yields a list of actions. perform() then carries these out in order, holding the mutex for
 * a hang-up but not while a reply is being sent. The methods that touch the panel, session or
 * trace take the same mutex, so they see the state between two batches of input.
 */
#include "sim/installation.h"

#include "sim/boot/line_router.h"
#include "sim/bus/modelled_bus.h"
#include "sim/line_pacing.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace sim {

// panel_ and trace_ are declared before session_, so both are already constructed when they are
// passed to it.
Installation::Installation(Scenario scenario)
    : panel_(scenario), session_(panel_, trace_, scenario.positionScramble), pace_(scenario.pace) {
    for (const Fault& fault : scenario.faults)
        session_.addFault(fault);
    if (!scenario.busDevices.empty())
        panel_.setDeviceBus(std::make_shared<bus::ModelledBus>(scenario.busDevices));
    session_.setGsmScenarios(scenario.gsmScenarios);
}

// The server's callbacks use this object, so serving has to end while its members still exist.
Installation::~Installation() {
    stop();
}

void Installation::setLinkPath(std::string path) {
    server_.setLinkPath(std::move(path));
}

bool Installation::setTraceFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    return trace_.writeTo(path);
}

void Installation::setDeviceBus(std::shared_ptr<DeviceBus> bus) {
    std::lock_guard lock(mutex_);
    panel_.setDeviceBus(std::move(bus));
}

// `inspect` runs with mutex_ held and must not call a member that locks it again: std::mutex is
// not recursive.
void Installation::withDeviceBus(const std::function<void(DeviceBus&)>& inspect) {
    std::lock_guard lock(mutex_);
    inspect(panel_.deviceBus());
}

// Only the panel and its bus come from the new scenario. The session with its counters and faults,
// the trace and the pacing carry on.
void Installation::replacePanel(const Scenario& scenario) {
    std::lock_guard lock(mutex_);
    panel_ = Panel(scenario);
    if (!scenario.busDevices.empty())
        panel_.setDeviceBus(std::make_shared<bus::ModelledBus>(scenario.busDevices));
}

void Installation::start() {
    server_.start({[this] { return session_.expectsQuiet(); }, [this] { session_.quiet(); },
                   [this] { handleInput(); }});
    // Tests that drive the simulator in-process can have its trace when one fails.
    std::lock_guard lock(mutex_);
    // An empty variable counts as unset, and a file chosen through setTraceFile() takes
    // precedence. This comes after the server's start because the note names the link and the
    // slave path.
    const char* tracePath = std::getenv("VESTA_SIM_TRACE");
    if (tracePath && *tracePath && !trace_.writing() && trace_.writeTo(tracePath, true))
        trace_.note("installation on " + server_.line().linkPath() + " (" + server_.line().slavePath() + ")");
}

void Installation::stop() {
    server_.stop();
}

void Installation::handleInput() {
    std::array<std::uint8_t, 4096> buffer;
    std::vector<Outgoing> actions;
    {
        std::lock_guard lock(mutex_);
        ssize_t n = ::read(server_.line().masterFd(), buffer.data(), buffer.size());
        if (n <= 0)
            return;
        actions = boot::routeLineInput(panel_, session_, trace_, buffer.data(), static_cast<std::size_t>(n),
                                       server_.line().hostBaud());
    }
    // Waiters wake before the replies go out, so waitForFrames() can return while the answer to
    // that frame is still being sent.
    framesChanged_.notify_all();
    perform(actions);
}

void Installation::perform(const std::vector<Outgoing>& actions) {
    for (const Outgoing& action : actions) {
        std::unique_lock lock(mutex_);
        if (action.hangUp) {
            try {
                server_.line().hangUp();
                trace_.note("line dropped; " + server_.line().linkPath() + " now leads to " +
                            server_.line().slavePath());
            } catch (const std::exception& e) {
                trace_.note(std::string("hang-up failed: ") + e.what());
            }
            continue;
        }
        // Fetched anew for each action, since a hang-up earlier in the list may have changed the
        // line. The lock is dropped before sending because pacing takes time: 64 bytes at 57600
        // baud need about 12 ms.
        const int fd = server_.line().masterFd();
        lock.unlock();
        sendBytes(fd, action.wire, action.baud, pace_, action.requestBytes, server_.stopping());
    }
}

std::string Installation::ptyPath() const {
    return server_.ptyPath();
}

std::string Installation::slavePath() const {
    return server_.slavePath();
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
    // With 7 frames received and a count of 2, the fault covers frames 8 and 9. The lock keeps
    // another frame from arriving between reading the counter and adding the fault.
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

// `count` is a total, not a number of further frames, so a total already reached returns at once.
// The wait releases mutex_, which lets handleInput() go on.
bool Installation::waitForFrames(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return framesChanged_.wait_for(lock, timeout,
                                   [&] { return session_.counters().framesReceived >= count; });
}

} // namespace sim
