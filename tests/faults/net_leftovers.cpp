/*
 * Takes a snapshot of the process's threads and children from /proc, and later compares a fresh
 * one against it by count, so that a test cell leaking either one fails.
 */
#include "net_leftovers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace net_faults {

Leftovers currentLeftovers() {
    Leftovers found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ++found.threads;
        // Linux lists children under the thread that started them, so the files of all threads
        // together give the process's children.
        std::ifstream children(task.path() / "children");
        for (std::string pid; children >> pid;)
            found.children.push_back(pid);
    }
    return found;
}

void expectNothingLeftSince(const Leftovers& before) {
    // A thread that has been joined may take a moment to leave /proc.
    Leftovers now = currentLeftovers();
    for (int wait = 0; wait < 50 && now.threads > before.threads; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = currentLeftovers();
    }
    EXPECT_LE(now.threads, before.threads) << "threads left behind";
    EXPECT_LE(now.children.size(), before.children.size()) << "child processes left behind";
}

} // namespace net_faults
