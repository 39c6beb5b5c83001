#pragma once

#include "link/com_port_map.h"
#include "link/link_transport.h"
#include "link/serial_port.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The serial line's rules: every frame size, the position scramble, the
// caller's attempt count, the port dropped and reopened after each failed attempt.
inline constexpr TransportRules serialTransportRules{.frames = serialFrameRules,
                                                     .frameSizes = serialFrameSizes,
                                                     .retries = serialRetryRules,
                                                     .positionScramble = true,
                                                     .blockFrameAttempts = std::nullopt,
                                                     .extendedReadAttempts = 10,
                                                     .blockFailure = 1,
                                                     .extendedReadFailure = -1};

// The panel link over a COM port of the PC. Keeps the port number and how
// the port was opened, so that a failed attempt can reopen it the same way.
class SerialTransport final : public LinkTransport {
  public:
    static constexpr int normalBaud = 57600;
    static constexpr int highSpeedBaud = 115200;
    static constexpr int slowBaud = 19200;

    SerialTransport() : LinkTransport(serialTransportRules) {}

    // Opens COM `comPort` at 57600 baud (115200 after the high-speed switch)
    // and sets the link open flag: 0, or 1 when it cannot.
    int open(int comPort) override;
    // Opens COM `comPort` at 19200 baud (the modem); the link open flag stays as it is. 0 or 1.
    int openSlow(int comPort);
    // Closes the port and clears the link open flag.
    void close() override;
    // Closes the port only.
    void dropPort() { port_.reset(); }
    // Drops the port and opens it again, with the pauses around; true when open.
    bool recover(RecoveryFor frame) override;
    ByteStream* stream() override { return port_ ? &*port_ : nullptr; }
    const LinkError& openError() const override { return openError_; }
    LinkTarget target(int comPort) const override;

    // --- raw bytes, outside the frame protocol (boot loaders) --------------------
    void discardInput();
    // 0, or 1 when the port is not open or the write fails.
    int writeRaw(const std::uint8_t* data, std::size_t count);
    // The count read within timeoutMs (0 when nothing came), -1 when the port is not open or fails.
    int readRaw(std::uint8_t* destination, std::size_t count, unsigned timeoutMs);

    bool linkOpen() const { return linkOpen_; }
    int portNumber() const { return portNumber_; }
    bool highSpeed() const { return highSpeed_; }
    void setHighSpeed(bool on) { highSpeed_ = on; }
    // COM numbers to devices; read from the settings file at each open until one is set here.
    void setPortMap(ComPortMap map) { portMap_ = std::move(map); }
    // The device an open of COM `comPort` would reach now; none when the number names nothing.
    std::optional<std::string> devicePath(int comPort) const;

  private:
    enum class ReopenWith { Open, OpenSlow };

    int openPort(int comPort, int baud);

    std::optional<SerialPort> port_;
    std::optional<ComPortMap> portMap_;
    LinkError openError_;
    int portNumber_ = 0;
    ReopenWith reopenWith_ = ReopenWith::Open;
    bool linkOpen_ = false;
    bool highSpeed_ = false;
};
