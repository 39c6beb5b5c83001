#pragma once

#include "sim/bytes.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace sim {

// One frame in or one reply out, decoded.
struct TraceEntry {
    enum class Direction { In, Out };

    Direction direction = Direction::In;
    int frame = 0;            // number of the understood frame; 0 for input the panel rejected
    std::uint8_t command = 0; // request command byte (also on the reply's entry)
    int bank = 0;
    std::uint8_t page = 0;
    std::uint32_t address = 0;
    std::uint32_t length = 0; // requested/carried length (In), bytes sent (Out)
    Bytes data; // In: write data; Out: reply data without its sum/acknowledge; rejected: raw bytes
    bool checksumOk = true; // In: header checksum; Out: the sum or acknowledge sent is the right one
    bool positionScrambled = false;
    std::string fault;    // fault applied; empty when none
    std::string note;     // why input was rejected, or why no reply left
    int baud = 0;         // the panel's rate for this entry
    int hostBaud = 0;     // the rate the host set on its port, 0 when unknown
    bool sumSent = false; // Out: false when a short reply stopped before its sum or acknowledge
    std::uint8_t sum = 0; // Out: the sum or acknowledge byte sent
};

// One line of text per entry, for trace files and test failure messages.
std::string describe(const TraceEntry& entry);

// The record of a run: kept in memory for assertions and, when a file is
// given, written to it line by line as it happens.
class Trace {
  public:
    // Starts writing to `path`, truncated or appended to; false when it cannot be opened.
    bool writeTo(const std::string& path, bool append = false);
    bool writing() const { return file_.is_open(); }
    void add(TraceEntry entry);
    void note(const std::string& line); // a line for the file only (line drops, rate changes)
    const std::vector<TraceEntry>& entries() const { return entries_; }

  private:
    std::vector<TraceEntry> entries_;
    std::ofstream file_;
};

} // namespace sim
