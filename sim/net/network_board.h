#pragma once

#include "sim/bytes.h"
#include "sim/fault.h"
#include "sim/net/board_faults.h"
#include "sim/net/older_board_loader.h"
#include "sim/panel.h"
#include "src/images/device_secrets.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim::net {

class BoardCrypto;
class Listener;
class Stream;

enum class BoardKind {
    Older, // plain channel from the first byte, after an optional greeting
    Newer, // plain channel only while unlocked through the secure channel
};

struct BoardConfig {
    BoardKind kind = BoardKind::Older;
    int port = 0; // on 127.0.0.1; 0 lets the system choose
    // Older board: the password it expects in clear right after a connection;
    // empty when it expects none. A connection that starts otherwise is dropped.
    std::string greeting;
    // Newer board: the login its secure channel is keyed with.
    std::string userName = "admin";
    std::string password = "zimt";
    bool unlocked = false;
    // A plain header is 8 bytes, a secure request at least 16: a locked board
    // that sees 8 bytes and then nothing for this long has been sent a plain frame.
    int secondHalfMs = 300;
    // What the newer board answers to the login probe.
    std::uint8_t probeAnswer = device_secrets::loginProbeAnswer;
    // Older board: its own firmware loader, reached by a command record first on a connection.
    OlderLoaderConfig loader;
};

struct BoardCounters {
    int connections = 0;
    int greetingsRefused = 0;   // older board: connections dropped for a wrong greeting
    int plainFramesRefused = 0; // newer board: plain frames dropped while locked
    int loginProbes = 0;        // newer board: probes answered
    int unlocks = 0;
    int reboots = 0;
    int frames = 0; // plain frames understood
};

// A network board on 127.0.0.1 in front of a simulated panel. The older
// board passes plain frames (XORed with the panel's link key; extended reads
// unscrambled) to the panel. The newer board does so only while unlocked:
// locked, it speaks the AES-protected secure channel, answers the login
// probe at 0xFED2 and unlocks on the write of 0x00 at address 0, bank byte
// 0xF9; an unlock lasts 600 s from the last connection, and "reboot\r\n" on
// port + 1 ends it; its other secure reads and writes reach the panel.
// Garbage on the plain channel drops the connection.
class NetworkBoard {
  public:
    static constexpr std::int64_t kUnlockLifetimeMs = 600'000;

    NetworkBoard(Panel& panel, BoardConfig config);
    ~NetworkBoard();
    NetworkBoard(const NetworkBoard&) = delete;
    NetworkBoard& operator=(const NetworkBoard&) = delete;

    int port() const { return port_; }
    // False when the board could not listen (its port was taken).
    bool listening() const;

    // Faults on plain frames, numbered from 1 in the order the board understood them.
    void addFault(const Fault& fault);
    // The board's own faults (replacing those set before); BoardFaults{} clears them.
    void setBoardFaults(BoardFaults faults);
    // Moves the board's clock on (the unlock lifetime).
    void advanceClock(std::int64_t milliseconds) { clockOffsetMs_ += milliseconds; }

    bool unlocked();
    // What the older board's loader received so far.
    OlderLoaderRecord loaderRecord() const { return loader_.record(); }
    const Bytes& loaderIdentity() const { return loader_.identity(); }
    BoardCounters counters();
    // The raw bytes each connection brought, in order.
    std::vector<Bytes> transcripts();
    // The panel behind the board, for inspection once the program is done.
    template <class Inspect> auto withPanel(Inspect inspect) {
        std::lock_guard lock(mutex_);
        return inspect(panel_);
    }

  private:
    void runMain();
    void runReboot();
    void serve(Stream& stream);
    void servePlain(Stream& stream);
    void serveSecure(Stream& stream);
    // A secure read's data from the panel (empty when it does not answer), or a secure write carried out.
    Bytes passToPanel(const Bytes& secureHeader, const Bytes& writeData);
    // Reads count bytes, waiting as long as the peer keeps the connection and
    // the board runs; fewer when it does not.
    Bytes readRequest(Stream& stream, std::size_t count);
    Bytes readRest(Stream& stream, std::size_t count, int timeoutMs);
    bool unlockedNow();
    int lateReplyMs();
    // The loader's reply as the raw-packet faults change it; nullopt: drop the connection.
    std::optional<Bytes> loaderReplyWithFault(Stream& stream, Bytes reply);
    // The secure reply as the fault for `exchange` changes it; nullopt: drop the connection.
    std::optional<Bytes> secureReplyWithFault(Stream& stream, const BoardCrypto& crypto, const Bytes& answer,
                                              BoardFaults::SecureExchange exchange);
    std::int64_t nowMs() const;

    Panel& panel_;
    const BoardConfig config_;
    std::mutex mutex_;
    BoardCounters counters_;
    std::vector<Bytes> transcripts_;
    FaultPlan faults_;
    BoardFaults boardFaults_;
    int loaderPackets_ = 0;
    OlderBoardLoader loader_;
    bool unlocked_;
    std::int64_t unlockTimeMs_ = 0;
    std::atomic<std::int64_t> clockOffsetMs_{0};
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::unique_ptr<Listener> mainListener_;
    std::unique_ptr<Listener> rebootListener_;
    std::thread mainThread_;
    std::thread rebootThread_;
};

} // namespace sim::net
