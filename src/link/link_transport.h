#pragma once

#include "link/byte_stream.h"
#include "link/frame_exchange.h"
#include "link/frame_plan.h"
#include "link/frame_retry.h"
#include "link/link_error.h"
#include "link/link_target.h"
#include "link/link_trace.h"

#include <cstdint>
#include <functional>
#include <optional>

class ProgressSink;

// What sets one way of reaching the panel apart from another, as data.
struct TransportRules {
    FrameRules frames;         // reply time-outs and the extended read's form
    FrameSizeRules frameSizes; // which of the larger frames it knows
    RetryRules retries;        // when the line is got back between attempts
    bool positionScramble;     // whether the caller's position-scramble switch applies
    // Attempts per block frame; none: the caller's count for the first frame, then tenfold.
    std::optional<std::uint8_t> blockFrameAttempts;
    std::uint8_t extendedReadAttempts; // attempts per extended-read frame
    int blockFailure;                  // what a failed block returns
    int extendedReadFailure;           // what a failed extended read returns
};

// Which frame a recovery is for: the serial line reopens for an extended
// read with the normal open, whatever opened it.
enum class RecoveryFor { BlockFrame, ExtendedReadFrame };

// How a block operation runs besides its addresses; the link fills it in.
struct BlockContext {
    ProgressSink* sink = nullptr; // gauge and event pump; null when none
    FrameSizeFlags frameSizes{};  // the link's frame-size flags
    // Attempts of the block's first frame where the transport leaves them to the caller.
    std::uint8_t firstFrameAttempts = defaultFrameAttempts;
    bool positionScramble = false;
    bool& errorFlag; // set when a frame fails on its last attempt

    static constexpr std::uint8_t defaultFrameAttempts = 10;
};

// A way of reaching the panel: the serial line or the panel's network board.
// A transport says how it opens, gets its line back and what its rules are;
// the frames, the blocks with their retries and the extended reads are
// written once here over that.
class LinkTransport {
  public:
    explicit LinkTransport(const TransportRules& rules) : rules_(rules) {}
    virtual ~LinkTransport() = default;
    LinkTransport(const LinkTransport&) = delete;
    LinkTransport& operator=(const LinkTransport&) = delete;

    // --- what the transport does its own way ------------------------------------
    // Opens the line to the panel; `comPort` is the COM number the window
    // names, which a network transport ignores. 0, or the transport's failure code.
    virtual int open(int comPort) = 0;
    virtual void close() = 0;
    // Gets the line back after a failed attempt; true when it is back.
    virtual bool recover(RecoveryFor frame) = 0;
    // The open line frames go over; nullptr when there is none.
    virtual ByteStream* stream() = 0;
    // Why the last open failed, in words the user can act on; none after a successful one.
    virtual const LinkError& openError() const = 0;
    // What an open for COM `comPort` would reach now.
    virtual LinkTarget target(int comPort) const = 0;
    // Why the last frame (or open) failed; none when nothing did.
    virtual LinkError lastError() const { return lastError_; }

    const TransportRules& rules() const { return rules_; }
    // The last frames exchanged.
    const LinkTrace& trace() const { return trace_; }

    // --- written once over the above -------------------------------------------------
    // Single frames, no retry: 0 or -1. A read writes the destination only
    // when the frame's checksum matched.
    int readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length, std::uint8_t bank,
                  std::uint8_t page, bool positionScramble = false);
    int writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length, std::uint8_t bank,
                   std::uint8_t page, bool positionScramble = false);
    // Blocks of any length, split into frames of the size the rules and the
    // flags give, each frame tried as the rules say: 0, or rules().blockFailure.
    int readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length, std::uint8_t bank,
                  std::uint8_t page, const BlockContext& context);
    int writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length, std::uint8_t bank,
                   std::uint8_t page, const BlockContext& context);
    // 24-bit addressed read of a device in 20-byte frames: 0, or rules().extendedReadFailure.
    int readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                          std::uint8_t device, const BlockContext& context);

  protected:
    LinkError lastError_;
    LinkTrace trace_;

  private:
    struct FrameAttempts {
        std::uint8_t firstFrame;
        std::uint8_t laterFrames;
    };

    bool positionScrambled(bool requested) const { return requested && rules_.positionScramble; }
    FrameAttempts blockAttempts(const BlockContext& context) const;
    // Runs every frame of a block through the retry rules: 0, or 1 after a frame failed.
    int transferBlock(std::uint32_t length, std::uint16_t frameSize, FrameAttempts attempts,
                      RecoveryFor frame, const BlockContext& context,
                      const std::function<bool(std::uint32_t offset, std::uint16_t count)>& attempt);

    const TransportRules& rules_;
    FrameExchange frames_{rules_.frames, trace_, lastError_};
};
