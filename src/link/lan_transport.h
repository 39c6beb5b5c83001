#pragma once

#include "link/link_error.h"
#include "link/link_trace.h"

#include <cstdint>
#include <string>

class ProgressSink;

// What a LAN block operation needs from the serial link it stands in for.
struct LanBlockContext {
    ProgressSink* sink = nullptr;  // gauge and event pump; null when none
    bool use128ByteFrames = false; // the 128-byte flag; otherwise 66-byte frames
    bool& errorFlag;               // set when a frame fails on its last attempt
};

// The panel link over the panel's network board. While LAN mode is on,
// PanelLink hands every operation to the transport installed here, with the
// same arguments and the same results (0 = success). The scramble key is
// currentBrand.linkKey; the position scramble does not exist on the LAN.
class LanTransport {
  public:
    virtual ~LanTransport() = default;

    // Connects to the board the LAN settings name, logging in first when the
    // board needs it; non-zero on failure.
    virtual int open() = 0;
    virtual void close() = 0;
    // Why the last open failed, in words the user can act on; empty when unknown.
    virtual std::string openFailureText() const { return {}; }
    // The host an open connects to; empty when unknown.
    virtual std::string remoteHost() const { return {}; }
    // Why the last open or frame failed; none when the transport cannot tell.
    virtual LinkError lastError() const { return {}; }
    // The transport's last frames; nullptr when it keeps none.
    virtual const LinkTrace* trace() const { return nullptr; }

    // Single frames, no retry: 0 or -1.
    virtual int readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                          std::uint8_t bank, std::uint8_t page) = 0;
    virtual int writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                           std::uint8_t bank, std::uint8_t page) = 0;

    // Blocks of any length, split into frames with the LAN's own retries and
    // reconnection; they drive and detach an attached gauge like the serial
    // link does. 0, or non-zero after a frame failed.
    virtual int readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                          std::uint8_t bank, std::uint8_t page, const LanBlockContext& context) = 0;
    virtual int writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                           std::uint8_t bank, std::uint8_t page, const LanBlockContext& context) = 0;
    virtual int readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                                  std::uint8_t device, const LanBlockContext& context) = 0;
};
