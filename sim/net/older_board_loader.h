#pragma once

#include "sim/bytes.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace sim::net {

class Stream;

// A block the older board's loader answers wrongly: block `block` (from 0) of
// the loader phase or of the firmware phase, or the answer to the query.
struct LoaderBlockFault {
    enum class Phase { Loader, Firmware, Query };
    enum class Kind {
        WrongSum, // the acknowledgement's byte 3 is the running sum plus one (the query's sum: plus one)
        Silence,  // no acknowledgement at all
        Close,    // the board closes the connection instead of answering
        Late,     // the answer comes lateMs later, unless the connection closed before
    };
    Phase phase = Phase::Loader;
    int block = 0;
    Kind kind = Kind::WrongSum;
};

struct OlderLoaderConfig {
    // Bytes 7-12 of the query answer; generated when empty.
    Bytes identity;
    bool queryBadSum = false; // byte 13 of the query answer off by one
    // How the board meets command 0x02: answers 0xAA, closes the connection
    // (and takes the firmware on the next one), or answers another byte.
    enum class SwitchOver { Answer, Close, OtherAnswer };
    SwitchOver switchOver = SwitchOver::Answer;
    std::vector<LoaderBlockFault> faults;
    int lateMs = 2000;
};

// What the older board's loader received, for byte-by-byte comparison.
struct OlderLoaderRecord {
    std::vector<std::uint8_t> commands; // command codes, in order
    std::vector<std::uint8_t> firmwareFollowsParameters;
    Bytes loader;   // every loader byte received, in order
    Bytes firmware; // every firmware byte received, in order
    int firmwareBlocks = 0;
    bool closed = false; // the closing command came after the whole firmware
};

// The older network board's raw loader protocol on its TCP connection: 8-byte
// command records (F8 73 code 00 00 parameter 00 FF), the query (0x01,
// answered with 14 bytes: 7 bytes of the board, 6 identity bytes, their
// sum), 14 loader blocks of 128 bytes, the switch-over (0x02), the firmware
// announcement (0x03), 255 firmware blocks of 256 bytes and one of 255, the
// closing command (0xFF). Each block is acknowledged by 4 bytes whose last
// is the running sum of the phase. The state outlives a connection.
class OlderBoardLoader {
  public:
    explicit OlderBoardLoader(OlderLoaderConfig config);

    static bool isCommandRecord(const Bytes& first8);
    // Serves the connection from its first command record on, until it closes
    // or the loader gives up on it.
    void serve(Stream& stream, Bytes firstRecord);

    // A copy, safe while a connection is being served.
    OlderLoaderRecord record() const;
    const Bytes& identity() const { return identity_; }

  private:
    enum class Phase { Running, Loader, AwaitSwitchOver, SwitchedOver, Firmware, AwaitClose };

    bool command(Stream& stream, const Bytes& record);
    bool block(Stream& stream, const Bytes& bytes);
    // Sends an answer, or not, as the fault for it says; false when the connection is to be dropped.
    bool answer(Stream& stream, const Bytes& bytes, std::optional<LoaderBlockFault::Kind> fault) const;
    std::optional<LoaderBlockFault::Kind> faultFor(LoaderBlockFault::Phase phase, int block) const;

    OlderLoaderConfig config_;
    Bytes identity_;
    Phase phase_ = Phase::Running;
    int blocks_ = 0;
    std::uint8_t sum_ = 0;
    mutable std::mutex recordMutex_;
    OlderLoaderRecord record_;
};

} // namespace sim::net
