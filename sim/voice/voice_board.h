#pragma once

#include "sim/bytes.h"
#include "sim/fault.h"
#include "sim/voice/voice_board_config.h"
#include "sim/wire.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim::voice {

// The voice board as the panel reaches it in bank 254: 0x420000 bytes of
// memory (a directory of 500 10-byte entries, the recordings from 5000 on,
// the release marker at 0x41FFF0), read and written in blocks of any
// length. Outside the memory, or when the board is absent, it does not answer.
class VoiceBoard {
  public:
    static constexpr std::uint32_t kSize = 0x420000;
    static constexpr int kMessages = 500;
    static constexpr std::uint32_t kEntrySize = 10;
    static constexpr std::uint32_t kDirectorySize = kMessages * kEntrySize;
    static constexpr std::uint32_t kMarkerAddress = 0x41FFF0;
    static constexpr std::size_t kMarkerBytes = 16;

    explicit VoiceBoard(const VoiceBoardConfig& config);

    std::optional<Bytes> read(std::uint32_t address, std::size_t length) const;
    bool write(std::uint32_t address, const Bytes& data);

    // For scenarios and tests: the memory as it is, clipped to the board.
    Bytes memory(std::uint32_t address, std::size_t length) const;
    void setMemory(std::uint32_t address, const Bytes& data);

    // The fault a planned transfer fault puts on this frame, if any; each
    // fault hits its next `count` frames.
    std::optional<FaultKind> faultFor(const wire::Request& request);

    // The bytes message n's recording gets from a scenario.
    static Bytes recording(const Message& message);

  private:
    // The addresses a transfer fault covers now: [first, last).
    std::pair<std::uint32_t, std::uint32_t> target(const TransferFault& fault) const;

    bool present_;
    Bytes memory_;
    std::vector<TransferFault> faults_;
};

} // namespace sim::voice
