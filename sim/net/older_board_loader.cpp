/*
 * Plays the board's end of the firmware loading dialogue. In serve(), phase_ decides whether the
 * next bytes are a command record for command() or a raw data block for block(), and both of these
 * move phase_ on. blocks_ and sum_ restart at zero when a data phase begins, and answer() applies
 * a configured fault to what goes back. recordMutex_ guards record_, so that record() can copy it
 * from another thread.
 */
#include "sim/net/older_board_loader.h"

#include "sim/net/loopback_socket.h"

#include <algorithm>
#include <iterator>

namespace sim::net {
namespace {

constexpr std::size_t kRecord = 8;
constexpr int kLoaderBlocks = 14;
constexpr std::size_t kLoaderBlock = 128;
// Together these blocks carry 255 * 256 + 255 = 65535 bytes.
constexpr int kFirmwareBlocks = 256; // the last one of 255 bytes
constexpr std::size_t kFirmwareBlock = 256;
constexpr int kReadMs = 5000;
constexpr std::uint8_t kQuery = 0x01;
constexpr std::uint8_t kSwitchOver = 0x02;
constexpr std::uint8_t kFirmwareFollows = 0x03;
constexpr std::uint8_t kClose = 0xFF;

} // namespace

OlderBoardLoader::OlderBoardLoader(OlderLoaderConfig config) : config_(std::move(config)) {
    // Reads config_ rather than config, which has already been moved from here.
    identity_ = config_.identity.empty() ? Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E} : config_.identity;
    // command() copies identity_ to bytes 7 to 12 of a 14-byte answer; a longer identity would run
    // into the sum's place or past the end.
    identity_.resize(6, 0x00);
}

OlderLoaderRecord OlderBoardLoader::record() const {
    std::lock_guard lock(recordMutex_);
    return record_;
}

// Bytes 2 and 5 stay unchecked because they carry the code and the parameter. A short read fails
// on the size before any byte is indexed.
bool OlderBoardLoader::isCommandRecord(const Bytes& first8) {
    return first8.size() == kRecord && first8[0] == 0xF8 && first8[1] == 0x73 && first8[3] == 0x00 &&
           first8[4] == 0x00 && first8[6] == 0x00 && first8[7] == 0xFF;
}

std::optional<LoaderBlockFault::Kind> OlderBoardLoader::faultFor(LoaderBlockFault::Phase phase,
                                                                 int block) const {
    // The first matching entry wins; a later one for the same phase and block has no effect.
    for (const LoaderBlockFault& f : config_.faults)
        if (f.phase == phase && f.block == block)
            return f.kind;
    return std::nullopt;
}

void OlderBoardLoader::serve(Stream& stream, Bytes firstRecord) {
    Bytes input = std::move(firstRecord);
    for (;;) {
        const bool expectsBlock = phase_ == Phase::Loader || phase_ == Phase::Firmware;
        if (!expectsBlock) {
            if (input.empty())
                input = stream.read(kRecord, kReadMs);
            if (!isCommandRecord(input) || !command(stream, input))
                return;
        } else {
            std::size_t size = kLoaderBlock;
            // blocks_ counts finished blocks, so at 255 the shorter last one is due. Asking for
            // 256 bytes there would swallow the first byte of the closing command.
            if (phase_ == Phase::Firmware)
                size = blocks_ == kFirmwareBlocks - 1 ? kFirmwareBlock - 1 : kFirmwareBlock;
            const Bytes bytes = stream.read(size, kReadMs);
            // A partial block ends the connection before block() can record or count it.
            if (bytes.size() < size || !block(stream, bytes))
                return;
        }
        // Emptied so that the next command phase reads a new record instead of repeating this one.
        input.clear();
    }
}

bool OlderBoardLoader::command(Stream& stream, const Bytes& record) {
    const std::uint8_t code = record[2];
    std::lock_guard lock(recordMutex_);
    // Noted before the phase check, so refused commands show up in the record too.
    record_.commands.push_back(code);
    if (code == kQuery && phase_ == Phase::Running) {
        // The board's name and release, its identity bytes, the sum of them all.
        Bytes answer(14, 0x00);
        const std::uint8_t board[] = {'N', 'V', 'K', 0x01, 0x02};
        std::copy(std::begin(board), std::end(board), answer.begin());
        std::copy(identity_.begin(), identity_.end(), answer.begin() + 7);
        const auto fault = faultFor(LoaderBlockFault::Phase::Query, 0);
        const bool badSum = config_.queryBadSum || fault == LoaderBlockFault::Kind::WrongSum;
        answer[13] = static_cast<std::uint8_t>(sum8(answer.data(), 13) + (badSum ? 1 : 0));
        // The phase moves on before the answer goes out, so a silenced or closed query still
        // leaves the loader expecting blocks.
        phase_ = Phase::Loader;
        blocks_ = 0;
        sum_ = 0;
        // The local variable answer hides the method of that name, hence this->.
        return this->answer(stream, answer, fault);
    }
    if (code == kSwitchOver && phase_ == Phase::AwaitSwitchOver) {
        // Set before the switch, so that after Close the next connection can go straight on with
        // 0x03.
        phase_ = Phase::SwitchedOver;
        switch (config_.switchOver) {
        case OlderLoaderConfig::SwitchOver::Answer:
            return stream.write({0x00, 0x00, 0x00, 0xAA});
        case OlderLoaderConfig::SwitchOver::OtherAnswer:
            return stream.write({0x00, 0x00, 0x00, 0x55});
        case OlderLoaderConfig::SwitchOver::Close:
            return false;
        }
    }
    if (code == kFirmwareFollows && phase_ == Phase::SwitchedOver) {
        record_.firmwareFollowsParameters.push_back(record[5]);
        phase_ = Phase::Firmware;
        blocks_ = 0;
        sum_ = 0;
        // Nothing is sent back; the first firmware block follows directly.
        return true;
    }
    if (code == kClose && phase_ == Phase::AwaitClose) {
        record_.closed = true;
        phase_ = Phase::Running;
        return true;
    }
    // Anything else in the wrong place: the board drops the connection.
    return false;
}

bool OlderBoardLoader::block(Stream& stream, const Bytes& bytes) {
    const bool firmware = phase_ == Phase::Firmware;
    std::lock_guard lock(recordMutex_);
    Bytes& received = firmware ? record_.firmware : record_.loader;
    received.insert(received.end(), bytes.begin(), bytes.end());
    sum_ = static_cast<std::uint8_t>(sum_ + sum8(bytes));
    // Looked up before blocks_ is incremented, since faults number blocks from 0.
    const auto fault =
        faultFor(firmware ? LoaderBlockFault::Phase::Firmware : LoaderBlockFault::Phase::Loader, blocks_);
    ++blocks_;
    if (firmware)
        record_.firmwareBlocks = blocks_;
    if (blocks_ == (firmware ? kFirmwareBlocks : kLoaderBlocks))
        phase_ = firmware ? Phase::AwaitClose : Phase::AwaitSwitchOver;
    // Only the sent byte is altered, wrapping from 0xFF to 0x00; sum_ stays right, so later blocks
    // are acknowledged correctly.
    const std::uint8_t acknowledged = fault == LoaderBlockFault::Kind::WrongSum ? sum_ + 1 : sum_;
    return answer(stream, {0x00, 0x00, 0x00, acknowledged}, fault);
}

bool OlderBoardLoader::answer(Stream& stream, const Bytes& bytes,
                              std::optional<LoaderBlockFault::Kind> fault) const {
    if (fault == LoaderBlockFault::Kind::Close)
        return false;
    // True keeps the connection open, and the block already counts as received.
    if (fault == LoaderBlockFault::Kind::Silence)
        return true;
    if (fault == LoaderBlockFault::Kind::Late && stream.closedWithin(config_.lateMs))
        return false;
    return stream.write(bytes);
}

} // namespace sim::net
