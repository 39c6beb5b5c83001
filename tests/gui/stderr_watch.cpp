/*
 * Replaces standard error with a pipe whose reader thread splits the stream into lines, keeps the
 * complaints and copies all but the sync marks to the real standard error. To collect them,
 * takeComplaints() writes a mark into the same pipe and waits until the reader has counted it;
 * pipe order then guarantees that everything written earlier has been sorted. The mutex guards the
 * complaints and the mark count. The descriptors need no lock: they are set before the thread
 * starts and closed after it is joined.
 */
#include "stderr_watch.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

constexpr std::string_view syncMark = "\x01stderr-watch-sync\n";

struct WatchState {
    int realStderr = -1;
    int pipeRead = -1;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable synced;
    std::vector<std::string> complaints;
    unsigned marksSeen = 0;
};

WatchState state;

bool isComplaint(std::string_view line) {
    for (std::string_view level : {"-CRITICAL **", "-WARNING **", "-ERROR **"})
        if (line.find(level) != std::string_view::npos)
            return true;
    return false;
}

void readLines() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(state.pipeRead, buffer, sizeof buffer);
        if (count <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(count));
        // One read may end in the middle of a line or hold several; the unfinished rest stays in
        // pending until its newline arrives.
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            std::lock_guard lock(state.mutex);
            if (line == syncMark) {
                ++state.marksSeen;
                state.synced.notify_all();
                continue;
            }
            if (isComplaint(line))
                state.complaints.push_back(line);
            [[maybe_unused]] const ssize_t written = ::write(state.realStderr, line.data(), line.size());
        }
    }
}

} // namespace

StderrWatch& StderrWatch::instance() {
    static StderrWatch watch;
    return watch;
}

StderrWatch::StderrWatch() {
    int fds[2];
    // Without a pipe no reader starts, and the destructor and takeComplaints() both recognise this
    // by the thread not being joinable.
    if (::pipe(fds) != 0)
        return;
    std::fflush(stderr);
    state.realStderr = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    state.pipeRead = fds[0];
    state.reader = std::thread(readLines);
}

StderrWatch::~StderrWatch() {
    if (!state.reader.joinable())
        return;
    std::fflush(stderr);
    ::dup2(state.realStderr, STDERR_FILENO); // the pipe's last writer goes: the reader ends
    state.reader.join();
    ::close(state.pipeRead);
    ::close(state.realStderr);
}

std::vector<std::string> StderrWatch::takeComplaints() {
    if (!state.reader.joinable())
        return {};
    std::fflush(stderr);
    std::unique_lock lock(state.mutex);
    const unsigned wanted = state.marksSeen + 1;
    // The lock is released before writing: a full pipe blocks the write until the reader drains
    // it, and the reader needs this mutex for each line.
    lock.unlock();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, syncMark.data(), syncMark.size());
    lock.lock();
    state.synced.wait(lock, [&] { return state.marksSeen >= wanted; });
    std::vector<std::string> taken;
    taken.swap(state.complaints);
    return taken;
}
