/*
 * Opens a COM number as a serial port, reopens it after a failed attempt and passes raw bytes
 * through it with a trace line. open() and openSlow() record the number and the way of opening
 * first, even if the open then fails, and recover() works from that record. While no port is open,
 * port_ is empty and raw reads and writes fail at once.
 */
#include "link/serial_transport.h"

#include "app/clock.h"
#include "link/frame_trace.h"
#include "text/program_texts.h"

namespace {

constexpr unsigned pauseAroundReopenMs = 20;

} // namespace

int SerialTransport::open(int comPort) {
    reopenWith_ = ReopenWith::Open;
    portNumber_ = comPort;
    if (openPort(comPort, highSpeed_ ? highSpeedBaud : normalBaud) != 0)
        return 1;
    linkOpen_ = true;
    return 0;
}

int SerialTransport::openSlow(int comPort) {
    reopenWith_ = ReopenWith::OpenSlow;
    portNumber_ = comPort;
    return openPort(comPort, slowBaud);
}

std::optional<std::string> SerialTransport::devicePath(int comPort) const {
    return (portMap_ ? *portMap_ : ComPortMap::fromSettings()).devicePath(comPort);
}

LinkTarget SerialTransport::target(int comPort) const {
    const std::optional<std::string> device = devicePath(comPort);
    if (!device)
        return {};
    return {LinkTarget::Kind::SerialDevice, *device};
}

// The old port goes first, so a failure leaves no port and a reason in openError_; success clears
// that reason.
int SerialTransport::openPort(int comPort, int baud) {
    dropPort();
    if (comPort < 1 || comPort > highestComNumber) {
        openError_ = LinkError{LinkErrorKind::PortCannotOpen, ProgramText::comNumberOutOfRange(comPort)};
        return 1;
    }
    const std::optional<std::string> device = devicePath(comPort);
    if (!device) {
        openError_ = LinkError{LinkErrorKind::PortCannotOpen, ProgramText::comNumberNotMapped(comPort)};
        return 1;
    }
    port_.emplace();
    const SerialStatus status = port_->open(*device, baud);
    if (status != SerialStatus::Ok) {
        // The OS text lives in the port object, so it has to be read before reset() destroys it.
        openError_ = LinkError{LinkErrorKind::PortCannotOpen,
                               serialOpenFailureText(status, *device, port_->lastErrorText())};
        port_.reset();
        return 1;
    }
    openError_ = LinkError{};
    return 0;
}

void SerialTransport::close() {
    dropPort();
    linkOpen_ = false;
}

bool SerialTransport::recover(RecoveryFor frame) {
    dropPort();
    sleepMs(pauseAroundReopenMs);
    // An extended read frame is recovered through open() even after openSlow(). open() then
    // changes reopenWith_ too, so later recoveries also use the normal or high speed.
    const bool normalOpen = frame == RecoveryFor::ExtendedReadFrame || reopenWith_ == ReopenWith::Open;
    const int reopened = normalOpen ? open(portNumber_) : openSlow(portNumber_);
    sleepMs(pauseAroundReopenMs);
    return reopened == 0;
}

void SerialTransport::discardInput() {
    if (port_)
        port_->discardInput();
}

int SerialTransport::writeRaw(const std::uint8_t* data, std::size_t count) {
    if (!port_)
        return 1;
    traceRawOut(TraceTransport::Serial, "raw", std::span(data, count));
    // A partial write counts as a failure: 3 of 5 bytes written gives 1.
    return port_->writeAll(data, count) == static_cast<long>(count) ? 0 : 1;
}

int SerialTransport::readRaw(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) {
    if (!port_)
        return -1;
    const int received = port_->read(destination, count, timeoutMs);
    traceRawIn(TraceTransport::Serial, count, timeoutMs, received, destination);
    return received;
}
