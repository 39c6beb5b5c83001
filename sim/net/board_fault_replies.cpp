// The network board's replies as its own faults change them (BoardFaults).
#include "sim/net/board_crypto.h"
#include "sim/net/loopback_socket.h"
#include "sim/net/network_board.h"

namespace sim::net {
namespace {

constexpr std::size_t kBlock = 16;

} // namespace

// Takes the mutex itself, so callers must have released it.
int NetworkBoard::lateReplyMs() {
    std::lock_guard lock(mutex_);
    return boardFaults_.lateReplyMs;
}

// An empty result means send nothing and keep the connection; nullopt makes servePlain close it.
// The loader has already dealt with the packet by now, so a planned fault changes only what the
// program gets back.
std::optional<Bytes> NetworkBoard::loaderReplyWithFault(Stream& stream, Bytes reply) {
    std::optional<Fault> fault;
    {
        std::lock_guard lock(mutex_);
        fault = boardFaults_.loaderPackets.forFrame(++loaderPackets_);
        // Relocking wins over a fault planned for the same packet. Clearing the number makes it
        // fire once, so that the next packet does not undo a later unlock.
        if (boardFaults_.relockAtLoaderPacket != 0 && loaderPackets_ >= boardFaults_.relockAtLoaderPacket) {
            boardFaults_.relockAtLoaderPacket = 0;
            unlocked_ = false;
            ++counters_.plainFramesRefused;
            return std::nullopt;
        }
    }
    if (!fault)
        return reply;
    switch (fault->kind) {
    case FaultKind::NoReply:
        return Bytes{};
    case FaultKind::BadChecksum:
        if (!reply.empty())
            reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
        return reply;
    case FaultKind::ShortReply:
        // A negative count drops the last byte, otherwise it is the length to keep: of 4 bytes, -1
        // leaves 3 and 2 leaves 2.
        reply.resize(fault->bytes < 0 && !reply.empty() ? reply.size() - 1
                                                        : std::min<std::size_t>(fault->bytes, reply.size()));
        return reply;
    case FaultKind::LateReply:
        if (stream.closedWithin(lateReplyMs()))
            return std::nullopt;
        return reply;
    case FaultKind::HangUp:
        return std::nullopt;
    }
    return reply;
}

std::optional<Bytes> NetworkBoard::secureReplyWithFault(Stream& stream, const BoardCrypto& crypto,
                                                        const Bytes& answer,
                                                        BoardFaults::SecureExchange exchange) {
    std::optional<FaultKind> fault;
    Bytes reply = answer;
    {
        std::lock_guard lock(mutex_);
        fault = boardFaults_.secureFaultFor(exchange);
        // Inverting all the bits guarantees a value other than the configured one: 0x5A becomes
        // 0xA5.
        if (boardFaults_.refuseLogin && exchange == BoardFaults::SecureExchange::Probe && !reply.empty())
            reply[0] = static_cast<std::uint8_t>(~reply[0]);
    }
    if (!fault)
        return crypto.seal(reply);
    switch (*fault) {
    case FaultKind::NoReply:
        return Bytes{};
    case FaultKind::BadChecksum: {
        // One block that decrypts to 0xFF throughout: its pad byte is not valid.
        const Bytes sealed = crypto.seal(Bytes(kBlock, 0xFF));
        // seal adds a second block of padding to a full one; dropping it leaves 0xFF, or 255, as
        // the last byte, above the limit of 16.
        return Bytes(sealed.begin(), sealed.begin() + kBlock);
    }
    case FaultKind::ShortReply: {
        // A sealed message is whole blocks, so one byte less, such as 15 of 16, cannot be
        // decrypted.
        Bytes sealed = crypto.seal(reply);
        sealed.pop_back();
        return sealed;
    }
    case FaultKind::LateReply:
        if (stream.closedWithin(lateReplyMs()))
            return std::nullopt;
        return crypto.seal(reply);
    case FaultKind::HangUp:
        return std::nullopt;
    }
    return crypto.seal(reply);
}

} // namespace sim::net
