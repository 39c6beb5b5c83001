#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The support trace: every frame and raw packet the program exchanges with a
// device, decoded, one line each, in a file the installer can send to support
// (--trace FILE or /parametri/trace). Unlike LinkTrace it keeps everything
// and shows the data, except where the data are secret.

enum class TraceDirection { Out, In };
enum class TraceTransport { Serial, Lan, Secure };

// A frame's header as the program built it, before any scramble or cipher.
struct TraceHeader {
    std::uint8_t command = 0;
    std::uint8_t bank = 0;
    std::uint8_t page = 0;
    std::uint32_t address = 0;
};

struct TraceLine {
    std::uint64_t timeMs = 0; // the program's clock
    TraceDirection direction = TraceDirection::Out;
    TraceTransport transport = TraceTransport::Serial;
    std::string_view what;             // "read", "write", "extended read", "raw", "greeting", "reboot"
    std::optional<TraceHeader> header; // frames only
    std::size_t length = 0;            // data bytes of the frame, or bytes of the packet
    int attempt = 0;                   // 1-based attempt of a retried frame or packet; 0 when not retried
    int attempts = 0;
    std::size_t sealedSize = 0;     // secure channel: bytes on the wire
    std::optional<unsigned> waitMs; // answers: the time-out the answer had
    std::string outcome;            // answers: "ok", or what went wrong
    std::span<const std::uint8_t> data;
    std::string_view maskedBecause; // not empty: the data are secret and not shown
};

// "    1234 ms out serial read          cmd 0x00 bank 0 page 0x00 addr 0x004005 len 5 try 1/10",
// with a line break.
std::string formatTraceLine(const TraceLine& line);

// Where the trace goes. One per process (supportTrace()), used on the
// user-interface thread only: the FTP jobs on their threads are not traced.
class SupportTrace {
  public:
    SupportTrace() = default;
    ~SupportTrace();
    SupportTrace(const SupportTrace&) = delete;
    SupportTrace& operator=(const SupportTrace&) = delete;

    // Starts a new trace in `path` (truncated). False when it cannot be opened;
    // failureText() then tells why and nothing is traced.
    bool open(const std::string& path);
    // Ends the trace, or forgets why it could not start.
    void close();
    bool isOn() const { return file_ != nullptr; }
    const std::string& failureText() const { return failure_; }

    // Writes the line with the time, the attempt and the mask of the moment.
    // Lines are buffered: at most one write to the file per line.
    void record(TraceLine line);
    // Puts the buffered lines into the file (end of a procedure, exit).
    void flush();

    // Set by TraceAttempt and TraceSecret.
    int attempt() const { return attempt_; }
    int attempts() const { return attempts_; }
    void setAttempt(int attempt, int attempts);
    const char* secret() const { return secret_; }
    void setSecret(const char* why) { secret_ = why; }

  private:
    std::FILE* file_ = nullptr;
    std::string failure_;
    int attempt_ = 0;
    int attempts_ = 0;
    const char* secret_ = nullptr;
};

// The program's support trace.
SupportTrace& supportTrace();

// The attempt of a retried frame or packet, shown on its lines while alive.
class TraceAttempt {
  public:
    TraceAttempt(int attempt, int attempts)
        : outerAttempt_(supportTrace().attempt()), outerAttempts_(supportTrace().attempts()) {
        supportTrace().setAttempt(attempt, attempts);
    }
    ~TraceAttempt() { supportTrace().setAttempt(outerAttempt_, outerAttempts_); }
    TraceAttempt(const TraceAttempt&) = delete;
    TraceAttempt& operator=(const TraceAttempt&) = delete;

  private:
    int outerAttempt_;
    int outerAttempts_;
};

// While alive, the data of every line are replaced by the reason given: for
// exchanges that carry secrets (user codes, keys, passwords). Nests.
class TraceSecret {
  public:
    explicit TraceSecret(const char* why) : outer_(supportTrace().secret()) {
        if (!outer_)
            supportTrace().setSecret(why);
    }
    ~TraceSecret() {
        if (!outer_)
            supportTrace().setSecret(nullptr);
    }
    TraceSecret(const TraceSecret&) = delete;
    TraceSecret& operator=(const TraceSecret&) = delete;

  private:
    const char* outer_;
};
