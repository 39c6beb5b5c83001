/*
 * Carries the procedures' traffic over the serial port in port_ or the LAN transport in lan_.
 * open, frames and blocks test lanMode_ first to choose between them; openSlow and the raw byte
 * calls use the serial port in either mode. A serial block is cut up by transferInFrames, and each
 * frame goes through withRetries, which can call recoverPort to close and reopen the port.
 * Recovery relies on portNumber_, which open and openSlow record, so one of them has to come
 * before any block. The port object may be replaced in the middle of a block, so no pointer to it
 * may be kept across attempts.
 */
#include "link/panel_link.h"

#include "app/clock.h"
#include "app/progress_sink.h"
#include "link/frame_codec.h"
#include "link/frame_plan.h"
#include "link/frame_retry.h"
#include "link/frame_trace.h"
#include "link/lan_transport.h"

#include <utility>

namespace {

// Waited once after the port is closed and again after the open, so a recovery takes at least 40
// ms.
constexpr unsigned pauseAroundReopenMs = 20;
constexpr std::uint8_t extendedReadAttempts = 10;
constexpr std::uint16_t extendedFrameSize = 20;

// Not owned. Whoever installs a link must install another, or nullptr, before destroying it.
PanelLink* installedLink = nullptr;

} // namespace

PanelLink::PanelLink() = default;
PanelLink::~PanelLink() = default;

PanelLink& panelLink() {
    // Constructed on the first call, even if an installed link is the one returned.
    static PanelLink programLink;
    return installedLink ? *installedLink : programLink;
}

void installPanelLink(PanelLink* link) {
    installedLink = link;
}

// ---------------------------------------------------------------- open, close

int PanelLink::open(int port) {
    if (lanMode_) {
        if (!lan_) {
            openError_ = LinkError{LinkErrorKind::Unavailable, lanUnavailableText};
            return 1;
        }
        const int result = lan_->open();
        // Success wipes the reason of an earlier failure. A failure without a text of its own
        // takes the transport's wording below.
        openError_ = result != 0 ? lan_->lastError() : LinkError{};
        if (result != 0 && openError_.reason.empty())
            openError_.reason = lan_->openFailureText();
        return result;
    }
    // Recorded before the attempt, so that even a failed open leaves recoverPort the port and the
    // way to open it.
    reopenWith_ = ReopenWith::Open;
    portNumber_ = port;
    // The speed is chosen at each open, so a recovery after highSpeed_ has changed comes back at
    // the new one.
    if (openSerial(port, highSpeed_ ? highSpeedBaud : normalBaud) != 0)
        return 1;
    // A failed open does not clear this, so it stays set through a recovery that fails; close
    // clears it.
    linkOpen_ = true;
    return 0;
}

int PanelLink::openSlow(int port) {
    // Later block retries reopen at the slow speed, until open() sets this back.
    reopenWith_ = ReopenWith::OpenSlow;
    portNumber_ = port;
    return openSerial(port, slowBaud);
}

std::optional<std::string> PanelLink::devicePath(int port) const {
    return (portMap_ ? *portMap_ : ComPortMap::fromSettings()).devicePath(port);
}

int PanelLink::openSerial(int port, int baud) {
    // The old port goes first, so a failure below leaves no port at all and the same device can be
    // opened again.
    dropPort();
    const std::optional<std::string> device = devicePath(port);
    if (!device) {
        openError_ = LinkError{LinkErrorKind::PortCannotOpen,
                               "COM" + std::to_string(port) + " is not connected to any serial device."};
        return 1;
    }
    port_.emplace();
    const SerialStatus status = port_->open(*device, baud);
    if (status != SerialStatus::Ok) {
        // Must come before the reset, which destroys the port object that lastErrorText() is asked
        // of.
        openError_ = LinkError{LinkErrorKind::PortCannotOpen,
                               serialOpenFailureText(status, *device, port_->lastErrorText())};
        port_.reset();
        return 1;
    }
    openError_ = LinkError{};
    return 0;
}

void PanelLink::close() {
    dropPort();
    // The serial port is dropped in either mode, but the LAN connection is closed only while LAN
    // mode is on. Call close before switching the mode off.
    if (lanMode_ && lan_)
        lan_->close();
    linkOpen_ = false;
    releaseFlag_ = false;
    use128ByteFrames_ = false;
}

void PanelLink::dropPort() {
    port_.reset();
}

ByteStream* PanelLink::stream() {
    // Points into the optional, so it is valid only until the next dropPort or open.
    return port_ ? &*port_ : nullptr;
}

// ---------------------------------------------------------------- raw bytes

void PanelLink::discardInput() {
    if (port_)
        port_->discardInput();
}

int PanelLink::writeRaw(const std::uint8_t* data, std::size_t count) {
    if (!port_)
        return 1;
    // Traced before the write, so the bytes are on record even when the write fails.
    traceRawOut(TraceTransport::Serial, "raw", std::span(data, count));
    // A short write is a failure too: 3 bytes out of 5 gives 1.
    return port_->writeAll(data, count) == static_cast<long>(count) ? 0 : 1;
}

int PanelLink::readRaw(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) {
    if (!port_)
        return -1;
    const int received = port_->read(destination, count, timeoutMs);
    traceRawIn(TraceTransport::Serial, count, timeoutMs, received, destination);
    return received;
}

// ---------------------------------------------------------------- single frames

int PanelLink::readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                         std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    // The scramble switch applies to the serial line only; the LAN transport is called without it.
    if (lanMode_)
        return lan_ ? lan_->readFrame(destination, address, length, bank, page) : -1;
    return frames_.read(stream(), destination, address, length, bank, page, positionScramble) ==
                   LinkErrorKind::None
               ? 0
               : -1;
}

int PanelLink::writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                          std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    if (lanMode_)
        return lan_ ? lan_->writeFrame(data, address, length, bank, page) : -1;
    return frames_.write(stream(), data, address, length, bank, page, positionScramble) == LinkErrorKind::None
               ? 0
               : -1;
}

// ---------------------------------------------------------------- blocks

std::uint16_t PanelLink::frameSizeFor(std::uint8_t bank) const {
    // Gives serial sizes in either mode; LAN blocks go to their transport without asking here.
    return blockFrameSize(serialFrameSizes, FrameSizeFlags{releaseFlag_, use128ByteFrames_, highSpeed_},
                          bank);
}

bool PanelLink::recoverPort(ReopenWith with) {
    // Not close(), which would also clear linkOpen_ and the frame-size flags while a block is
    // still running.
    dropPort();
    sleepMs(pauseAroundReopenMs);
    const int reopened = with == ReopenWith::OpenSlow ? openSlow(portNumber_) : open(portNumber_);
    sleepMs(pauseAroundReopenMs);
    return reopened == 0;
}

int PanelLink::withRetries(std::uint8_t attempts, ReopenWith reopenWith,
                           const std::function<bool()>& attempt) {
    const RetryOutcome outcome =
        retryFrame(attempts, serialRetryRules, attempt, [&] { return recoverPort(reopenWith); });
    if (outcome == RetryOutcome::Done)
        return 0;
    // Every outcome but Done raises the flag, not just spent attempts.
    errorFlag_ = true;
    return 1;
}

int PanelLink::readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                         std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    if (lanMode_) {
        // The LAN call takes no attempt count. Without this reset, a count meant for this block
        // would reach the next serial one.
        retries_ = defaultRetries;
        return lan_ ? lan_->readBlock(destination, address, length, bank, page, lanContext())
                    : lanUnavailable();
    }
    const int result =
        transferInFrames(length, frameSizeFor(bank), sink_, [&](std::uint32_t offset, std::uint16_t count) {
            // A caller's attempt count holds for one frame only.
            const std::uint8_t attempts = std::exchange(retries_, defaultRetries);
            // stream() is called inside the attempt, because a recovery destroys the port object
            // the previous attempt used.
            return withRetries(attempts, reopenWith_, [&] {
                return frames_.read(stream(), destination + offset, address + offset, count, bank, page,
                                    positionScramble) == LinkErrorKind::None;
            });
        });
    return result == 0 ? 0 : 1;
}

int PanelLink::writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                          std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    if (lanMode_) {
        retries_ = defaultRetries;
        return lan_ ? lan_->writeBlock(data, address, length, bank, page, lanContext()) : lanUnavailable();
    }
    const int result =
        transferInFrames(length, frameSizeFor(bank), sink_, [&](std::uint32_t offset, std::uint16_t count) {
            // Taken once per frame: after setRetries(3), a block of three frames gets 3, 10 and 10
            // attempts.
            const std::uint8_t attempts = std::exchange(retries_, defaultRetries);
            return withRetries(attempts, reopenWith_, [&] {
                return frames_.write(stream(), data + offset, address + offset, count, bank, page,
                                     positionScramble) == LinkErrorKind::None;
            });
        });
    return result == 0 ? 0 : 1;
}

int PanelLink::readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                                 std::uint8_t device) {
    if (lanMode_)
        return lan_ ? lan_->readExtendedBlock(destination, address, length, device, lanContext())
                    : lanUnavailable();
    const int result =
        transferInFrames(length, extendedFrameSize, sink_, [&](std::uint32_t offset, std::uint16_t count) {
            // Its retries always reopen with the normal open, whatever opened the link.
            return withRetries(extendedReadAttempts, ReopenWith::Open, [&] {
                return frames_.readExtended(stream(), destination + offset, address + offset, count,
                                            device) == LinkErrorKind::None;
            });
        });
    return result == 0 ? 0 : -1;
}

// ---------------------------------------------------------------- failures

LinkError PanelLink::lastError() const {
    if (lanMode_)
        return lan_ ? lan_->lastError() : LinkError{LinkErrorKind::Unavailable, lanUnavailableText};
    return frameError_;
}

const TraceEntry* PanelLink::lastFailedExchange() const {
    if (lanMode_) {
        // Either the transport or its trace may be absent; both cases read as no failed exchange.
        const LinkTrace* lanTrace = lan_ ? lan_->trace() : nullptr;
        return lanTrace ? lanTrace->lastFailure() : nullptr;
    }
    return trace_.lastFailure();
}

// ---------------------------------------------------------------- LAN

LanBlockContext PanelLink::lanContext() {
    return LanBlockContext{.sink = sink_, .use128ByteFrames = use128ByteFrames_, .errorFlag = errorFlag_};
}

// The result is fixed at 1, so that block calls can return it directly as their failure. Single
// frames return -1 without coming here, which leaves frameError_ and the gauge alone.
int PanelLink::lanUnavailable() {
    frameError_ = LinkError{LinkErrorKind::Unavailable, lanUnavailableText};
    // The block never ran, but an attached gauge must not wait for the next one.
    if (sink_ && sink_->gaugeAttached()) {
        sink_->setGauge(0);
        sink_->detachGauge();
    }
    return 1;
}
