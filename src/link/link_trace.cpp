/*
 * Keeps the most recent frames up to a fixed capacity, finds the latest failure among them and
 * formats an entry as one line of text.
 */
#include "link/link_trace.h"

#include <cstdio>

void LinkTrace::record(TraceEntry entry) {
    // The oldest entry makes room before the new one is added, so the capacity is never exceeded.
    if (entries_.size() == capacity)
        entries_.pop_front();
    entries_.push_back(std::move(entry));
}

const TraceEntry* LinkTrace::lastFailure() const {
    // Searched from the newest back; the pointer returned leads into entries_ and is good only
    // while that entry is kept.
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (entry->result != LinkErrorKind::None)
            return &*entry;
    return nullptr;
}

namespace {

const char* frameName(TraceEntry::Frame frame) {
    switch (frame) {
    case TraceEntry::Frame::Read:
        return "read";
    case TraceEntry::Frame::Write:
        return "write";
    case TraceEntry::Frame::ExtendedRead:
        return "extended read";
    }
    return "frame";
}

} // namespace

std::string describe(const TraceEntry& entry) {
    char head[128];
    std::snprintf(head, sizeof head, "at %llu ms: %s bank %u address 0x%06X, %u bytes: ",
                  static_cast<unsigned long long>(entry.timeMs), frameName(entry.frame), entry.bank,
                  entry.address, entry.length);
    // The detail is added outside the fixed buffer, so its length is not limited by it.
    std::string line = std::string(head) + describe(entry.result);
    if (!entry.detail.empty())
        line += " (" + entry.detail + ")";
    return line;
}
