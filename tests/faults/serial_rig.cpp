/*
 * Runs a procedure of the program against a simulated installation over a link in a temporary
 * directory, and gathers its boxes, log and elapsed time. The rig installs its own link and clock
 * for the program; the clock cuts waits short and charges them at their nominal length. To end a
 * wait early it looks in /proc for proof that the simulator has nothing more to send, which needs
 * the simulator's thread id, taken by comparing thread lists around its start. Around each run a
 * census of threads, descriptors and children must come out equal, and a separate watcher ends the
 * process if a run hangs.
 */
#include "serial_rig.h"

#include "images/brand_table.h"
#include "link/com_port_map.h"
#include "sim/installation.h"
#include "sim/scenario.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace serial_faults {

std::string faultName(Fault fault) {
    switch (fault) {
    case Fault::NoReply:
        return "no reply";
    case Fault::WrongSum:
        return "wrong sum";
    case Fault::LateReply:
        return "late reply";
    case Fault::HangUp:
        return "line hung up";
    case Fault::Refusal:
        return "device refusal";
    }
    return "?";
}

// The count decides the outcome: a lost or damaged reply is repeated for linkAttempts, so that
// retries fail too, while a late reply comes once. A refusal gives an empty list and has to come
// from the scenario.
std::vector<sim::Fault> frameFaults(Fault fault, int frame) {
    switch (fault) {
    case Fault::NoReply:
        return {{sim::FaultKind::NoReply, frame, linkAttempts}};
    case Fault::WrongSum:
        return {{sim::FaultKind::BadChecksum, frame, linkAttempts}};
    case Fault::LateReply:
        return {{sim::FaultKind::LateReply, frame, 1}};
    case Fault::HangUp:
        // The pseudo-terminal closes under the program; the one the link path
        // then leads to never answers: a cable pulled out for good.
        return {{sim::FaultKind::HangUp, frame, 1}, {sim::FaultKind::NoReply, frame + 1, forGood}};
    case Fault::Refusal:
        break;
    }
    return {};
}

// Waits a shortened real time but moves the program's clock as if the full time had passed. A 1200
// ms time-out adds 1200 ms to nowUs_ even when an idle simulator ends it after about 30 ms.
WaitOutcome LineClock::waitFor(int descriptor, Readiness readiness, unsigned timeoutMs) {
    constexpr unsigned sliceMs = 5;
    constexpr int idleSlicesForSilence = 6; // 30 ms of an idle simulator with nothing to read
    // The floor keeps short time-outs from shrinking to nothing; one below floorMs is waited in
    // full, never longer than asked.
    const unsigned shortened = std::max(timeoutMs / shortening, std::min(timeoutMs, floorMs));
    const auto start = std::chrono::steady_clock::now();
    const Deadline deadline(shortened);
    int idleSlices = 0;
    for (;;) {
        // Only a wait for input is sliced, since silence can be noticed between slices; other
        // waits poll once for all the time left.
        const unsigned slice = readiness == Readiness::Readable ? std::min(sliceMs, deadline.remainingMs())
                                                                : deadline.remainingMs();
        const WaitOutcome outcome = pollDescriptor(descriptor, readiness, slice);
        if (outcome != WaitOutcome::TimedOut) {
            const auto waited = std::chrono::steady_clock::now() - start;
            // Real time is scaled up by the same factor that shortened the wait, so an answer
            // after 2 ms counts as 2 * shortening ms.
            nowUs_ += shortening * static_cast<std::uint64_t>(
                                       std::chrono::duration_cast<std::chrono::microseconds>(waited).count());
            return outcome;
        }
        // One busy look starts the count again, so the idle slices must follow each other without
        // a gap.
        idleSlices = simulatorIdle() ? idleSlices + 1 : 0;
        if (deadline.remainingMs() == 0 || idleSlices >= idleSlicesForSilence) {
            nowUs_ += std::uint64_t{timeoutMs} * 1000;
            return WaitOutcome::TimedOut;
        }
    }
}

namespace {

std::string taskFile(int thread, const char* name) {
    return "/proc/self/task/" + std::to_string(thread) + "/" + name;
}

// A file of /proc read with plain reads, whose bytes the reading thread's
// account counts as input: `counted` grows by them.
std::string readTaskFile(int thread, const char* name, std::uint64_t& counted) {
    std::string text;
    const int fd = ::open(taskFile(thread, name).c_str(), O_RDONLY | O_CLOEXEC);
    // A thread that has ended has no file here; the caller gets an empty text and the count stays
    // as it was.
    if (fd < 0)
        return text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
        counted += static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    return text;
}

// A count from a thread's input and output account ("rchar", "wchar").
std::uint64_t ioCount(const std::string& io, const std::string& key) {
    // For "rchar: 3200" the number starts after the key and two more characters; stoull stops at
    // the line's end. A missing key gives 0.
    const std::size_t at = io.find(key + ": ");
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + key.size() + 2));
}

// Whatever cannot be read counts as not sleeping, so a doubt costs time but never ends a wait
// early. The search for ')' runs from the end because a command name may hold parentheses itself;
// in "12 (a) b) S" the state is still found.
bool sleepsInPoll(int thread, std::uint64_t& counted) {
    const std::string stat = readTaskFile(thread, "stat", counted);
    // The state follows the command name, which is in parentheses.
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] != 'S')
        return false;
    return readTaskFile(thread, "wchan", counted).find("poll") != std::string::npos;
}

} // namespace

// Must be called on the thread that runs the procedure, as the caller is taken for the program. It
// stores the counts so far, so that later ones can be compared from this point; thread 0 turns the
// idle check off.
void LineClock::watchSimulator(int thread) {
    simulatorThread_ = thread;
    programThread_ = static_cast<int>(::gettid());
    if (thread == 0)
        return;
    // Reset before the first read: the bytes of these two reads come after the stored programRead_
    // and have to be subtracted later.
    procBytes_ = 0;
    const std::string program = readTaskFile(programThread_, "io", procBytes_);
    const std::string simulator = readTaskFile(thread, "io", procBytes_);
    programWrote_ = ioCount(program, "wchar");
    programRead_ = ioCount(program, "rchar");
    simulatorRead_ = ioCount(simulator, "rchar");
    simulatorWrote_ = ioCount(simulator, "wchar");
}

// Idle: the simulator's thread sleeps in its wait for input, it has read
// all the program wrote, and the program has read all it wrote (no answer
// is still on its way through the pseudo-terminal). The program's own
// reading of /proc is taken out of its input.
bool LineClock::simulatorIdle() {
    // The counts belong to one program thread, so a wait on another thread is never cut short.
    if (simulatorThread_ == 0 || static_cast<int>(::gettid()) != programThread_)
        return false;
    if (!sleepsInPoll(simulatorThread_, procBytes_))
        return false;
    // Taken before the account is read, because the account does not yet hold the bytes of its own
    // reading. With a base of 1000, 520 bytes read from /proc since and 64 from the line, it shows
    // 1584, and 1584 - 1000 - 520 gives 64.
    const std::uint64_t procBefore = procBytes_;
    const std::string program = readTaskFile(programThread_, "io", procBytes_);
    const std::string simulator = readTaskFile(simulatorThread_, "io", procBytes_);
    const std::uint64_t programWrote = ioCount(program, "wchar") - programWrote_;
    const std::uint64_t programRead = ioCount(program, "rchar") - programRead_ - procBefore;
    const std::uint64_t simulatorRead = ioCount(simulator, "rchar") - simulatorRead_;
    const std::uint64_t simulatorWrote = ioCount(simulator, "wchar") - simulatorWrote_;
    // If the simulator wrote 10 bytes and the program has read 4, the answer is still on its way
    // and the wait goes on.
    return simulatorRead >= programWrote && programRead >= simulatorWrote;
}

std::vector<int> threadIds() {
    std::vector<int> ids;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ids.push_back(std::stoi(it->path().filename().string()));
    return ids;
}

// Returns 0 when no thread or more than one is new, which watchSimulator takes as nothing to
// watch. From {10, 11} to {10, 11, 12} gives 12; with 13 added as well it gives 0.
int newThread(const std::vector<int>& before, const std::vector<int>& now) {
    int found = 0;
    for (int id : now)
        if (std::find(before.begin(), before.end(), id) == before.end()) {
            if (found != 0)
                return 0;
            found = id;
        }
    return found;
}

namespace {

// For /proc/self/fd the iterator's own descriptor is counted too; it is there in both censuses and
// so cancels out.
int entriesIn(const char* directory) {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(directory, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// Real time a single run may take before it counts as hung: far above any
// run of the matrix, even under the sanitizers on a loaded machine.
constexpr auto hangAllowance = std::chrono::seconds(120);

// Holds a single cell and deadline, so watches must not overlap: a second arm replaces the first,
// and either disarm ends both. The mutex guards these fields between the running test and the
// watching thread.
class Watcher {
  public:
    static Watcher& instance() {
        static Watcher* watcher = new Watcher; // lives until the process ends, as its thread does
        return *watcher;
    }
    void arm(std::string cell) {
        std::lock_guard<std::mutex> lock(mutex_);
        cell_ = std::move(cell);
        // Real time, not the rig's clock, which jumps ahead at each time-out.
        deadline_ = std::chrono::steady_clock::now() + hangAllowance;
        armed_ = true;
    }
    void disarm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
    }

  private:
    Watcher() {
        std::thread([this] { watch(); }).detach();
    }
    void watch() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::lock_guard<std::mutex> lock(mutex_);
            if (armed_ && std::chrono::steady_clock::now() > deadline_) {
                std::fprintf(stderr, "fault matrix: the run of cell '%s' hangs\n", cell_.c_str());
                // _Exit runs no destructors or exit handlers, which might themselves wait for the
                // hung run.
                std::_Exit(3);
            }
        }
    }
    std::mutex mutex_;
    std::string cell_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
};

} // namespace

HangWatch::HangWatch(std::string cell) {
    Watcher::instance().arm(std::move(cell));
}
HangWatch::~HangWatch() {
    Watcher::instance().disarm();
}
// Starts the watcher's thread ahead of any run, so that a census never sees it appear in between.
void HangWatch::startWatching() {
    Watcher::instance();
}

// Both functions are called on the new thread while the procedure runs on the caller's, and pull
// is called at most once. What they refer to must live until finish has joined the thread.
CablePull::CablePull(std::function<bool()> reached, std::function<void()> pull) {
    thread_ = std::thread([this, reached = std::move(reached), pull = std::move(pull)] {
        while (!cancelled_) {
            if (reached()) {
                pull();
                pulled_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

// The join comes before pulled_ is read, so a pull already under way is still counted. A second
// call, as from the destructor, finds nothing to join and gives the same answer.
bool CablePull::finish() {
    cancelled_ = true;
    if (thread_.joinable())
        thread_.join();
    return pulled_;
}

CablePull::~CablePull() {
    finish();
}

namespace {

// The kernel lists children under the thread that started them, so all threads have to be asked.
int childProcesses() {
    int count = 0;
    for (int thread : threadIds()) {
        std::ifstream children(taskFile(thread, "children"));
        int child = 0;
        while (children >> child)
            ++count;
    }
    return count;
}

} // namespace

ProcessCensus ProcessCensus::now() {
    return {entriesIn("/proc/self/task"), entriesIn("/proc/self/fd"), childProcesses()};
}

void expectSameCensus(const ProcessCensus& before, const ProcessCensus& after) {
    EXPECT_EQ(after.threads, before.threads) << "threads left running";
    EXPECT_EQ(after.descriptors, before.descriptors) << "descriptors left open";
    EXPECT_EQ(after.children, before.children) << "child processes left running";
}

SerialRig::SerialRig() {
    HangWatch::startWatching();
    char pattern[] = "/tmp/vesta-faults-XXXXXX";
    // mkdtemp writes the name into this array, so it cannot be a constant string.
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("no directory for the simulator's link");
    directory_ = pattern;
    linkPath_ = directory_ + "/line";
    // Port 1 leads to the simulator's link; runAgainst gives the procedure the same number.
    link_.setPortMap(ComPortMap({{1, linkPath_}}, false));
    // The link and clock are set for the whole program, so only one rig may exist at a time.
    installPanelLink(&link_);
    installClock(&clock_);
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);
}

// The program lets go of the clock and link before these members are destroyed. The error code
// keeps a failed removal from throwing out of the destructor.
SerialRig::~SerialRig() {
    installClock(nullptr);
    installPanelLink(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

RunResult SerialRig::run(const std::string& scenarioJson, const std::vector<sim::Fault>& faults,
                         const Procedure& procedure, const std::vector<Answer>& answers,
                         std::vector<sim::wire::Request>* frames, const PullWhen& pullWhen) {
    // Taken before the installation exists; the block below destroys it before the second census,
    // so whatever remains was left behind.
    const ProcessCensus before = ProcessCensus::now();
    RunResult result;
    {
        sim::Installation installation(sim::Scenario::fromJson(scenarioJson));
        installation.setLinkPath(linkPath_);
        // $VESTA_FAULTS_TRACE names a directory for the simulator's trace of every run.
        static int traceNumber = 0;
        if (const char* dir = std::getenv("VESTA_FAULTS_TRACE"))
            installation.setTraceFile(std::string(dir) + "/run" + std::to_string(++traceNumber) + ".txt");
        for (const sim::Fault& fault : faults)
            installation.injectFault(fault);
        // Listed directly before the start, so that the simulator's thread is the only new one.
        const std::vector<int> threadsBefore = threadIds();
        installation.start();
        // A cable pulled from another thread must come before the program
        // gives up: its time-outs then run their shortened length in full.
        clock_.watchSimulator(pullWhen ? 0 : newThread(threadsBefore, threadIds()));
        bool pulled = false;
        if (pullWhen) {
            CablePull pull([&] { return pullWhen(installation); }, [&] { installation.stop(); });
            result = runAgainst(procedure, answers);
            pulled = pull.finish();
        } else {
            result = runAgainst(procedure, answers);
        }
        installation.stop();
        // The simulator's thread is finished with, so its id must not be looked up in later waits.
        clock_.watchSimulator(0);
        result.cablePulled = pulled;
        // Frame faults and boot loader faults are counted apart; a cell may use either, so the sum
        // tells whether its fault was played.
        result.faultsApplied =
            installation.counters().faultsApplied + installation.bootLoader().record().faultsApplied;
        if (frames)
            *frames = installation.frames();
    }
    expectSameCensus(before, ProcessCensus::now());
    return result;
}

RunResult SerialRig::runAgainst(const Procedure& procedure, const std::vector<Answer>& answers) {
    ScriptedSink sink;
    for (Answer answer : answers)
        sink.answer(answer);
    // Questions beyond the scripted ones get No, so a retry offered after a fault is declined and
    // the procedure comes to its end.
    for (int spare = 0; spare < 40; ++spare)
        sink.answer(Answer::No);
    const std::uint64_t start = clock_.nowMs();
    ProcedureContext context;
    context.portNumber = 1;
    procedure(sink, context);

    RunResult result;
    result.elapsedMs = clock_.nowMs() - start;
    for (const auto& question : sink.questions())
        result.boxes.push_back(question.text);
    result.log = sink.logText();
    // These hold after failed procedures as well: each way out must close the link, unlock the
    // buttons and release the gauge.
    EXPECT_FALSE(link_.isOpen()) << "the link is still open";
    EXPECT_FALSE(sink.running()) << "the buttons are still locked";
    EXPECT_EQ(sink.endCount(), sink.beginCount()) << "buttons locked and given back unevenly";
    EXPECT_FALSE(sink.gaugeAttached()) << "the gauge still follows a transfer";
    return result;
}

// Keeps the first line of each box, and one over 48 characters becomes 45 and three dots. Without
// boxes the log's last line stands in: "A\nB\n" gives B.
std::string outcomeText(const RunResult& result) {
    std::string out;
    for (const std::string& box : result.boxes) {
        std::string line = box.substr(0, box.find('\n'));
        if (line.size() > 48)
            line = line.substr(0, 45) + "...";
        out += (out.empty() ? "" : " + ") + ("box \"" + line + "\"");
    }
    if (out.empty()) {
        std::string log = result.log;
        while (!log.empty() && log.back() == '\n')
            log.pop_back();
        out = "log \"" + log.substr(log.rfind('\n') + 1) + "\"";
    }
    return out;
}

std::string text(int n) {
    return MessageCatalogue::text(MessageCatalogue::English, n);
}

std::string text(int n, int number) {
    return MessageCatalogue::format(n, number);
}

} // namespace serial_faults
