#pragma once

#include "devices/voice_memory.h"

#include <bitset>
#include <functional>
#include <string>

// One flag per message: only flagged messages are written back to the board.
class VoiceWriteFlags {
  public:
    void set(int message) { flags_.set(static_cast<std::size_t>(message)); }
    bool isSet(int message) const { return flags_.test(static_cast<std::size_t>(message)); }
    void clear() { flags_.reset(); }

  private:
    std::bitset<VoiceMemory::messageCount + 1> flags_;
};

// Where the conversions report a message they cut or could not place.
using VoiceLog = std::function<void(const std::string&)>;

// The destination entry `dst` keeps its start and takes the length, type and
// data of `src` of the other image; it is flagged for writing. A copy that
// would read or write outside the message data is refused with log 42.
void copyMessage(int dst, int src, VoiceImage& destination, const VoiceImage& from, VoiceWriteFlags& flags,
                 const VoiceLog& log);

// The board's own recordings of a layout before release 2.00 (read into
// `source`), renumbered and moved into the 5.00 partition in `work`, then
// the directory and the placed messages into `destination`.
void convertFromOldLayout(const VoiceImage& source, const VoiceImage& reference, VoiceImage& work,
                          VoiceImage& destination, VoiceWriteFlags& flags, const VoiceLog& log);

// One release's renumbering: the map's messages from `source`, the new
// messages of the release from the reference, and the release's marker.
void applyRelease300Step(VoiceImage& destination, const VoiceImage& source, const VoiceImage& reference,
                         VoiceWriteFlags& flags, const VoiceLog& log);
void applyRelease400Step(VoiceImage& destination, const VoiceImage& source, const VoiceImage& reference,
                         VoiceWriteFlags& flags, const VoiceLog& log);
void applyRelease500Step(VoiceImage& destination, const VoiceImage& reference, VoiceWriteFlags& flags,
                         const VoiceLog& log);
