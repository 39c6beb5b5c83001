#pragma once

#include "link/link_error.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// One frame exchange as the link saw it: what went out and how it ended.
// Data bytes are not kept: nothing secret ever reaches the trace.
struct TraceEntry {
    enum class Frame { Read, Write, ExtendedRead };

    std::uint64_t timeMs = 0; // the program's clock when the request went out
    Frame frame = Frame::Read;
    std::uint8_t bank = 0;
    std::uint32_t address = 0;
    std::uint16_t length = 0;
    LinkErrorKind result = LinkErrorKind::None;
    std::string detail; // how much came back and within what time, on failure
};

// The last frames of the link, for support when a procedure fails.
class LinkTrace {
  public:
    static constexpr std::size_t capacity = 64;

    void record(TraceEntry entry);
    const std::deque<TraceEntry>& entries() const { return entries_; }
    // The last exchange that failed, or nullptr when none of those kept did.
    const TraceEntry* lastFailure() const;
    void clear() { entries_.clear(); }

  private:
    std::deque<TraceEntry> entries_;
};

// One line: "at 1234 ms: read bank 0 address 0x004005, 5 bytes: no answer (0 of 6 bytes within 1250 ms)".
std::string describe(const TraceEntry& entry);
