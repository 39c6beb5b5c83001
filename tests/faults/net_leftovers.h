#pragma once

#include <string>
#include <vector>

namespace net_faults {

// What a cell may leave behind in this process: threads and child processes.
struct Leftovers {
    int threads = 0;
    std::vector<std::string> children; // process ids
};

// This process's threads (/proc/self/task) and its live or unreaped children.
Leftovers currentLeftovers();

// Expects the process to hold no more threads and children than `before`.
void expectNothingLeftSince(const Leftovers& before);

} // namespace net_faults
