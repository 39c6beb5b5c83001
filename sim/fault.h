#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sim {

// What the panel does wrong on a chosen frame. Frames are numbered from 1
// in the order the panel understood them (input it rejected has no number).
enum class FaultKind {
    NoReply,     // the frame is ignored: not carried out, no answer
    BadChecksum, // carried out; the reply's checksum or the write's acknowledge is off by one
    ShortReply,  // carried out; only the first `bytes` bytes of the reply are sent
    LateReply,   // carried out; the reply is held back and sent when the next frame arrives
    HangUp,      // not carried out; the line drops (see PtyLine::hangUp) and comes back at once
};

struct Fault {
    FaultKind kind;
    int frame;      // first frame it applies to
    int count = 1;  // number of consecutive frames
    int bytes = -1; // ShortReply: bytes sent; -1 = all but the last
};

std::string_view faultName(FaultKind kind);
std::optional<FaultKind> faultKindByName(std::string_view name);

// The faults planned for a run.
class FaultPlan {
  public:
    void add(const Fault& fault) { faults_.push_back(fault); }
    // The fault for frame `number`, if any; the latest added wins.
    std::optional<Fault> forFrame(int number) const;

  private:
    std::vector<Fault> faults_;
};

} // namespace sim
