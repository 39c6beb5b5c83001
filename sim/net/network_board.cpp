/*
 * Serves a simulated panel over TCP. The main thread takes one connection at a time and decides at
 * its start whether it is plain or secure; plain frames go to the older board's loader, the
 * panel's boot loader or the panel itself, while secure ones are decrypted first and can unlock
 * the board. On the newer kind a second thread listens for the restart command, which locks the
 * board again. The threads and the public methods share the lock state, counters, faults and
 * transcripts under mutex_.
 */
#include "sim/net/network_board.h"

#include "sim/boot/line_router.h"
#include "sim/net/board_crypto.h"
#include "sim/net/loopback_socket.h"
#include "sim/net/secure_panel_access.h"
#include "sim/wire.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace sim::net {
namespace {

constexpr int kPollMs = 50;
constexpr int kRestOfRequestMs = 2000;
constexpr std::size_t kBlock = 16;
constexpr std::uint32_t kProbeAddress = 0xFED2;
constexpr std::uint8_t kUnlockBank = 0xF9;
constexpr std::string_view kReboot = "reboot\r\n";
constexpr std::uint8_t kExtendedRead = 0x30;

// XOR undoes itself, so the same call scrambles and unscrambles.
Bytes scrambled(Bytes bytes, std::uint8_t key) {
    for (std::uint8_t& b : bytes)
        b ^= key;
    return bytes;
}

Bytes applyFault(Bytes reply, const std::optional<Fault>& fault) {
    if (!fault || reply.empty())
        return reply;
    if (fault->kind == FaultKind::BadChecksum)
        reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
    if (fault->kind == FaultKind::ShortReply)
        reply.resize(fault->bytes < 0 ? reply.size() - 1 : std::min<std::size_t>(fault->bytes, reply.size()));
    return reply;
}

} // namespace

NetworkBoard::NetworkBoard(Panel& panel, BoardConfig config)
    : panel_(panel), config_(std::move(config)), loader_(config_.loader), unlocked_(config_.unlocked) {
    // The newer board takes its restart command on the next port up.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // The two ports are needed as a pair, so the main port is bound again when the one above
        // it is taken. With port 0 the system can offer another number on each try.
        mainListener_ = std::make_unique<Listener>(config_.port);
        if (!mainListener_->valid())
            continue;
        if (config_.kind == BoardKind::Older)
            break;
        rebootListener_ = std::make_unique<Listener>(mainListener_->port() + 1);
        if (rebootListener_->valid())
            break;
    }
    port_ = mainListener_->port();
    unlockTimeMs_ = nowMs();
    mainThread_ = std::thread([this] { runMain(); });
    if (config_.kind == BoardKind::Newer)
        rebootThread_ = std::thread([this] { runReboot(); });
}

NetworkBoard::~NetworkBoard() {
    // Idle loops notice this within kPollMs, but a read for the rest of a request or a late reply
    // can hold the join for longer.
    stopping_ = true;
    mainThread_.join();
    if (rebootThread_.joinable())
        rebootThread_.join();
}

std::int64_t NetworkBoard::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + clockOffsetMs_;
}

void NetworkBoard::addFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.add(fault);
}

void NetworkBoard::setBoardFaults(BoardFaults faults) {
    std::lock_guard lock(mutex_);
    boardFaults_ = std::move(faults);
    // Loader packets are numbered from 1 again for the new plan, while the plain frame count runs
    // on.
    loaderPackets_ = 0;
}

bool NetworkBoard::listening() const {
    return mainListener_ && mainListener_->valid();
}

bool NetworkBoard::unlocked() {
    std::lock_guard lock(mutex_);
    return unlockedNow();
}

// Call with mutex_ held. The unlock runs out only when someone asks; an age of exactly
// kUnlockLifetimeMs still counts as unlocked.
bool NetworkBoard::unlockedNow() {
    if (unlocked_ && nowMs() - unlockTimeMs_ > kUnlockLifetimeMs)
        unlocked_ = false;
    return unlocked_;
}

BoardCounters NetworkBoard::counters() {
    std::lock_guard lock(mutex_);
    return counters_;
}

std::vector<Bytes> NetworkBoard::transcripts() {
    std::lock_guard lock(mutex_);
    return transcripts_;
}

void NetworkBoard::runMain() {
    while (!stopping_) {
        const int socket = mainListener_->accept(kPollMs);
        if (socket < 0)
            continue;
        Stream stream(socket);
        serve(stream);
    }
}

void NetworkBoard::runReboot() {
    while (!stopping_) {
        const int socket = rebootListener_->accept(kPollMs);
        if (socket < 0)
            continue;
        Stream stream(socket);
        const Bytes command = stream.read(kReboot.size(), kRestOfRequestMs);
        if (command == Bytes(kReboot.begin(), kReboot.end())) {
            std::lock_guard lock(mutex_);
            unlocked_ = false;
            ++counters_.reboots;
        }
    }
}

// Waits without a time limit for the next header, in slices of kPollMs so that a stop or a closed
// peer ends it. A short result therefore means the connection is over. The bytes join the
// transcript that serve opened, even when incomplete.
Bytes NetworkBoard::readRequest(Stream& stream, std::size_t count) {
    Bytes request;
    while (request.size() < count && !stream.peerClosed() && !stopping_) {
        const Bytes part = stream.read(count - request.size(), kPollMs);
        request.insert(request.end(), part.begin(), part.end());
    }
    std::lock_guard lock(mutex_);
    transcripts_.back().insert(transcripts_.back().end(), request.begin(), request.end());
    return request;
}

Bytes NetworkBoard::readRest(Stream& stream, std::size_t count, int timeoutMs) {
    const Bytes rest = stream.read(count, timeoutMs);
    std::lock_guard lock(mutex_);
    transcripts_.back().insert(transcripts_.back().end(), rest.begin(), rest.end());
    return rest;
}

void NetworkBoard::serve(Stream& stream) {
    bool plain = true;
    {
        std::lock_guard lock(mutex_);
        ++counters_.connections;
        transcripts_.emplace_back();
        if (config_.kind == BoardKind::Newer) {
            // The choice holds for the whole connection, and opening a plain one restarts the
            // unlock's lifetime. An unlock that runs out midway does not end it.
            plain = unlockedNow();
            if (plain)
                unlockTimeMs_ = nowMs();
        }
    }
    if (!config_.greeting.empty() && config_.kind == BoardKind::Older) {
        const Bytes greeting = readRest(stream, config_.greeting.size(), kRestOfRequestMs);
        if (greeting != Bytes(config_.greeting.begin(), config_.greeting.end())) {
            std::lock_guard lock(mutex_);
            ++counters_.greetingsRefused;
            return;
        }
    }
    if (plain)
        servePlain(stream);
    else
        serveSecure(stream);
}

void NetworkBoard::servePlain(Stream& stream) {
    const std::uint8_t key = panel_.linkKey();
    for (;;) {
        Bytes header = readRequest(stream, wire::kHeaderSize);
        if (header.size() < wire::kHeaderSize)
            return;
        if (config_.kind == BoardKind::Older && OlderBoardLoader::isCommandRecord(header)) {
            loader_.serve(stream, header);
            return;
        }
        // The panel's boot loader takes raw packets once the update has started.
        const auto readMore = [&](std::size_t n) { return readRest(stream, n, kRestOfRequestMs); };
        // No result means the bytes are an ordinary frame, decoded below; an empty one means the
        // loader took them and there is nothing to send.
        if (auto loaderReply = boot::bootLoaderExchange(panel_, mutex_, header, readMore)) {
            const std::optional<Bytes> reply = loaderReplyWithFault(stream, std::move(*loaderReply));
            if (!reply || (!reply->empty() && !stream.write(*reply)))
                return;
            continue;
        }
        // Extended reads travel unscrambled on the LAN, and name the device
        // class without the brand (0x06): the board adds the panel's brand page.
        const bool isScrambled = header[0] != kExtendedRead;
        if (isScrambled)
            header = scrambled(header, key);
        std::optional<wire::Request> request = wire::decodeHeader(header.data());
        if (!request)
            return;
        if (request->kind == wire::Kind::ExtendedRead)
            request->bank += panel_.brandPage();
        if (request->kind == wire::Kind::Write) {
            const Bytes data = readRest(stream, request->length, kRestOfRequestMs);
            if (data.size() < request->length)
                return;
            request->data = scrambled(data, key);
        }
        std::optional<Fault> fault;
        std::optional<Bytes> reply;
        {
            std::lock_guard lock(mutex_);
            // Frames count from 1. HangUp and NoReply take effect before the panel acts, whereas
            // late or damaged replies belong to requests it did handle.
            fault = faults_.forFrame(++counters_.frames);
            if (fault && fault->kind == FaultKind::HangUp)
                return;
            // HangUp is checked first, so if both are set for frame 5 the relock stays pending,
            // and >= lets frame 6 trigger it.
            if (boardFaults_.relockAtFrame != 0 && counters_.frames >= boardFaults_.relockAtFrame) {
                boardFaults_.relockAtFrame = 0;
                unlocked_ = false;
                ++counters_.plainFramesRefused;
                return;
            }
            if (!fault || fault->kind != FaultKind::NoReply)
                reply = panel_.handle(*request);
        }
        if (!reply)
            continue;
        // Done outside the lock, because lateReplyMs takes it and the wait would block the other
        // threads.
        if (fault && fault->kind == FaultKind::LateReply && stream.closedWithin(lateReplyMs()))
            return;
        // The fault goes in before scrambling, so that the program finds exactly the last byte
        // plus one after undoing the XOR.
        Bytes wireReply = applyFault(*reply, fault);
        if (isScrambled)
            wireReply = scrambled(wireReply, key);
        if (!stream.write(wireReply))
            return;
    }
}

// Returns the data of a read, and an empty result for a write or when the panel gives no reply. It
// locks mutex_ itself, and leaves the plain frames' fault plan and count untouched.
Bytes NetworkBoard::passToPanel(const Bytes& secureHeader, const Bytes& writeData) {
    const std::optional<wire::Request> request = panelRequestOf(secureHeader, writeData);
    if (!request)
        return {};
    std::lock_guard lock(mutex_);
    std::optional<Bytes> reply = panel_.handle(*request);
    if (!reply || request->kind != wire::Kind::Read || reply->empty())
        return {};
    reply->pop_back(); // the secure reply carries the data without their sum
    return *reply;
}

void NetworkBoard::serveSecure(Stream& stream) {
    const BoardCrypto crypto(config_.userName, config_.password);
    for (;;) {
        Bytes request = readRequest(stream, wire::kHeaderSize);
        if (request.size() < wire::kHeaderSize)
            return;
        // A plain read sends just a header, so silence here tells it from an encrypted block and
        // gets it refused.
        const Bytes secondHalf = readRest(stream, kBlock - wire::kHeaderSize, config_.secondHalfMs);
        if (secondHalf.empty()) {
            std::lock_guard lock(mutex_);
            ++counters_.plainFramesRefused;
            return;
        }
        request.insert(request.end(), secondHalf.begin(), secondHalf.end());
        if (request.size() < kBlock)
            return;

        Bytes answer;
        // decrypt, not open: the first block of a longer write ends in data, not padding. The
        // request is exactly one block here, so there is a value to take.
        const Bytes header = *crypto.decrypt(request);
        // The header's own sum serves as the login check, since another key yields bytes that
        // seldom add up.
        if (sum8(header.data(), 7) != header[7]) {
            // Not keyed with this board's login: refuse with a single zero byte.
            stream.write(crypto.seal(Bytes{0x00}));
            continue;
        }
        const std::uint32_t address = static_cast<std::uint32_t>(header[3] << 8 | header[4]);
        const std::size_t length = static_cast<std::size_t>(header[5] << 8 | header[6]);
        std::optional<BoardFaults::SecureExchange> exchange;
        if (header[0] == 0x00 && address == kProbeAddress && header[2] == 0 && length == 1) {
            std::lock_guard lock(mutex_);
            ++counters_.loginProbes;
            answer.push_back(config_.probeAnswer);
            exchange = BoardFaults::SecureExchange::Probe;
        } else if (header[0] == 0x01) {
            // Length of header and data after padding, which adds 1 to 16 bytes. With an 8-byte
            // header, 1 data byte gives 16 and nothing more to read, while 8 give 32 and one more
            // block.
            const std::size_t sealed = (wire::kHeaderSize + length) / kBlock * kBlock + kBlock;
            const Bytes rest = readRest(stream, sealed - kBlock, kRestOfRequestMs);
            request.insert(request.end(), rest.begin(), rest.end());
            // Decrypted from the first block again, because the padding sits at the end and each
            // block is chained to the one before.
            const std::optional<Bytes> write = crypto.open(request);
            const bool isUnlock = write && write->size() == wire::kHeaderSize + 1 && header[1] == 0 &&
                                  header[2] == kUnlockBank && address == 0 && write->back() == 0x00;
            if (isUnlock) {
                std::lock_guard lock(mutex_);
                exchange = BoardFaults::SecureExchange::Unlock;
                // The unlock shows from the next connection on, since this one stays secure. When
                // it is ignored, the answer is the same.
                if (!boardFaults_.ignoreUnlock) {
                    unlocked_ = true;
                    unlockTimeMs_ = nowMs();
                    ++counters_.unlocks;
                }
            } else if (write) {
                passToPanel(header, Bytes(write->begin() + wire::kHeaderSize, write->end()));
            }
        } else if (header[0] == 0x00) {
            answer = passToPanel(header, {});
        }
        // Only the probe and the unlock can have a planned fault. Without one, an empty answer
        // still goes out as a block of 16 padding bytes.
        const std::optional<Bytes> reply =
            exchange ? secureReplyWithFault(stream, crypto, answer, *exchange) : crypto.seal(answer);
        if (!reply || (!reply->empty() && !stream.write(*reply)))
            return;
    }
}

} // namespace sim::net
