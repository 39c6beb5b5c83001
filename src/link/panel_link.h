#pragma once

#include "link/com_port_map.h"
#include "link/link_error.h"
#include "link/link_target.h"
#include "link/link_trace.h"
#include "link/link_transport.h"
#include "link/serial_transport.h"
#include "link/unavailable_transport.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class ProgressSink;

// The one way every procedure talks to a control panel and, through it, to
// the devices on its bus: open, framed reads and writes, blocks split into
// frames with retries and progress, and a few command helpers. Over the COM
// port, or over the LAN transport while LAN mode is on: the operations are
// the transport's, written once (LinkTransport); the link chooses which
// transport carries them and keeps the state the procedures share.
//
// Every operation returns 0 on success and a small non-zero value on failure.
// The program uses one process-wide link, panelLink(); tests make their own.
class PanelLink {
  public:
    static constexpr std::uint8_t defaultRetries = BlockContext::defaultFrameAttempts;
    static constexpr int normalBaud = SerialTransport::normalBaud;
    static constexpr int highSpeedBaud = SerialTransport::highSpeedBaud;
    static constexpr int slowBaud = SerialTransport::slowBaud;

    PanelLink();
    ~PanelLink();
    PanelLink(const PanelLink&) = delete;
    PanelLink& operator=(const PanelLink&) = delete;

    // --- opening and closing -------------------------------------------------
    // Opens COM port `port` at 57600 baud (115200 after the high-speed switch);
    // in LAN mode opens the LAN transport instead. 0, or 1 when it cannot.
    int open(int port);
    // Always serial, 19200 baud (the modem); does not set the link open flag. 0 or 1.
    int openSlow(int port);
    // Closes the port (or the LAN connection) and clears the link open flag
    // and both frame-size flags.
    void close();
    // Closes the port only; flags untouched. Used between retries.
    void dropPort();

    // --- single frames, no retry: 0 or -1 --------------------------------------
    // The destination is written only when the frame's checksum matched.
    int readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length, std::uint8_t bank,
                  std::uint8_t page, bool positionScramble = false);
    int writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length, std::uint8_t bank,
                   std::uint8_t page, bool positionScramble = false);

    // --- blocks of any length: 0, or non-zero after a frame failed on all its
    // attempts (1 on the serial line, the LAN transport's own code in LAN mode)
    int readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length, std::uint8_t bank,
                  std::uint8_t page, bool positionScramble = false);
    int writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length, std::uint8_t bank,
                   std::uint8_t page, bool positionScramble = false);
    // 24-bit addressed read of a device (the GSM communicator) in 20-byte frames:
    // 0, or non-zero (-1 on the serial line, the LAN transport's own code in LAN mode).
    int readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                          std::uint8_t device);

    // --- raw bytes on the serial port, outside the frame protocol (boot loaders) ---
    // Throws away what waits on the open serial port.
    void discardInput();
    // Writes the bytes on the open serial port: 0, or 1 when the port is not open or the write fails.
    int writeRaw(const std::uint8_t* data, std::size_t count);
    // Reads up to `count` bytes within timeoutMs: the count read (0 when nothing came),
    // -1 when the port is not open or fails.
    int readRaw(std::uint8_t* destination, std::size_t count, unsigned timeoutMs);

    // --- command helpers: 0 or 1 ------------------------------------------------
    // Two zero bytes written at a panel register (bank 0, page 0).
    int sendCommand(std::uint16_t registerAddress);
    // One byte written to a device of class `deviceClass` (bank = class + 1) at
    // register 1108 for class 65, 1038 for class 70, 1028 for any other.
    int writeDeviceByte(std::uint8_t value, std::uint8_t page, std::uint8_t deviceClass);
    // The same at register 1108, or 1038, whatever the class.
    int writeDeviceByteAt1108(std::uint8_t value, std::uint8_t page, std::uint8_t deviceClass);
    int writeDeviceByteAt1038(std::uint8_t value, std::uint8_t page, std::uint8_t deviceClass);
    // Five bytes (a low, a high, b low, b high, value) to the request register
    // of the class: 1024 for class 74 (power supply mailbox); 1 for any other class.
    int writeDeviceRequest(std::uint16_t a, std::uint16_t b, std::uint8_t value, std::uint8_t deviceClass,
                           std::uint8_t page);
    // Sum modulo 256 of `count` bytes from index `start`.
    static std::uint8_t checksum(const std::uint8_t* bytes, std::uint8_t count, std::uint8_t start);

    // --- state -------------------------------------------------------------------
    // Attempts for the next frame of a block operation only (the first frame
    // of the next block); back to 10 after that frame. 0 counts as 1.
    void setRetries(std::uint8_t attempts) { retries_ = attempts ? attempts : 1; }
    std::uint8_t retries() const { return retries_; }

    // Set when a frame failed on its last attempt (serial or LAN); stays set until cleared.
    bool errorFlag() const { return errorFlag_; }
    void clearErrorFlag() { errorFlag_ = false; }

    // Set by a successful serial open, cleared by close.
    bool isOpen() const { return serial_.linkOpen(); }
    int portNumber() const { return serial_.portNumber(); }

    // 115200 baud and 768-byte frames from the next open on; never saved.
    bool highSpeed() const { return serial_.highSpeed(); }
    void setHighSpeed(bool on) { serial_.setHighSpeed(on); }

    // The two frame-size flags of the panel identification: release 3.0 or
    // later identified (100-byte frames for banks 0, 254, 255) and 128-byte
    // frames. Both are cleared by close.
    bool releaseFlag() const { return releaseFlag_; }
    void setReleaseFlag() { releaseFlag_ = true; }
    bool use128ByteFrames() const { return use128ByteFrames_; }
    void set128ByteFrames(bool on) { use128ByteFrames_ = on; }
    // Data bytes per frame a block of this bank would use now on the transport in use.
    std::uint16_t frameSizeFor(std::uint8_t bank) const;

    // The "Lan" check box of the main window.
    bool lanMode() const { return lanMode_; }
    void setLanMode(bool on) { lanMode_ = on; }
    // The LAN transport; none until the program installs one, and then LAN
    // mode fails with lanUnavailableText. The caller keeps ownership.
    void setLanTransport(LinkTransport* transport) { lan_ = transport; }

    // Where the gauge and the event pump are; none means no progress at all.
    // The caller keeps ownership.
    void setProgressSink(ProgressSink* sink) { sink_ = sink; }
    ProgressSink* progressSink() const { return sink_; }

    // COM numbers to devices; read from the settings file at each open until one is set here.
    void setPortMap(ComPortMap map) { serial_.setPortMap(std::move(map)); }
    // The device an open of COM `port` would reach now; none when the number names nothing.
    std::optional<std::string> devicePath(int port) const { return serial_.devicePath(port); }
    // What an open of COM `port` would reach now on the transport in use.
    LinkTarget target(int port) const { return transport().target(port); }

    // Why the last open failed, in words the user can act on (device, OS
    // reason, remedy); empty after a successful open.
    const std::string& openFailureText() const { return openError().reason; }
    // The same as an error of the link: kind and text.
    const LinkError& openError() const { return lastOpened_->openError(); }

    // Why the last frame failed (no answer, short answer, checksum), for a support trace.
    std::string lastFailure() const { return lastError().reason; }
    // The last frame failure of the transport in use (serial or LAN); none when nothing failed.
    LinkError lastError() const { return transport().lastError(); }
    // The last frames exchanged over the transport in use.
    const LinkTrace& trace() const { return transport().trace(); }
    // The last exchange that failed on the transport in use, or nullptr.
    const TraceEntry* lastFailedExchange() const { return trace().lastFailure(); }

    static constexpr const char* lanUnavailableText = "LAN link is not available in this build";

  private:
    // The serial line, or the LAN transport while LAN mode is on.
    LinkTransport& transport();
    const LinkTransport& transport() const;
    FrameSizeFlags frameSizeFlags() const;
    // What a block operation takes from the link; hands the caller's attempt count to it.
    BlockContext blockContext(bool positionScramble);

    SerialTransport serial_;
    UnavailableTransport noLan_;
    LinkTransport* lan_ = nullptr;
    // The transport whose open failure the user is told about.
    const LinkTransport* lastOpened_ = &serial_;
    ProgressSink* sink_ = nullptr;
    std::uint8_t retries_ = defaultRetries;
    bool errorFlag_ = false;
    bool lanMode_ = false;
    bool releaseFlag_ = false;
    bool use128ByteFrames_ = false;
};

// The link every procedure uses (process-wide, on the user-interface thread).
PanelLink& panelLink();
// Makes `link` the one panelLink() returns (nullptr restores the program's
// own). Tests install a fresh link; the caller keeps ownership.
void installPanelLink(PanelLink* link);
