/*
 * Simulates the voice board as one flat byte vector and decides which frames a planned fault hits.
 * The constructor writes the directory, recordings, raw entries and marker in that order, so a
 * later part replaces an earlier one where they overlap. read and write refuse a range that leaves
 * the board, then work through memory and setMemory, which clip instead. faultFor compares a
 * request with the range from target, which follows the directory as the host has last written it.
 */
#include "sim/voice/voice_board.h"

#include <algorithm>

namespace sim::voice {
namespace {

constexpr std::uint8_t kErased = 0xFF;

// Lowest byte first: 5000 (0x1388) in width 4 becomes 88 13 00 00. The caller keeps the range
// inside the vector.
void putLittleEndian(Bytes& into, std::uint32_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        into[at + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool isRead(Transfer t) {
    return t == Transfer::ReadEntry || t == Transfer::ReadData || t == Transfer::ReadMarker;
}

} // namespace

VoiceBoard::VoiceBoard(const VoiceBoardConfig& config)
    : present_(config.present), memory_(kSize, kErased), faults_(config.faults) {
    std::fill_n(memory_.begin(), kDirectorySize, 0); // every entry of type 0: no message
    for (const Message& m : config.messages) {
        // Numbers count from 1: message 3 has its entry at 20, with start at 20, end at 24 and
        // type at 28.
        const std::uint32_t entry = static_cast<std::uint32_t>(m.number - 1) * kEntrySize;
        putLittleEndian(memory_, entry, m.start, 4);
        putLittleEndian(memory_, entry + 4, m.end, 4);
        putLittleEndian(memory_, entry + 8, m.type, 2);
        setMemory(m.start, recording(m));
    }
    // A raw entry shorter than 10 bytes replaces just the leading bytes. Nothing is clipped here,
    // so number and size must already be within the limits voiceBoardFromJson checks.
    for (const RawEntry& e : config.entries)
        std::copy(e.bytes.begin(), e.bytes.end(),
                  memory_.begin() + static_cast<std::ptrdiff_t>((e.number - 1) * kEntrySize));
    std::copy(config.marker.begin(), config.marker.end(), memory_.begin() + kMarkerAddress);
}

Bytes VoiceBoard::recording(const Message& m) {
    // An end before the start gives an empty recording instead of a huge unsigned difference.
    Bytes bytes(m.end > m.start ? m.end - m.start : 0);
    // A slow wave of its own per message, so that a moved or cut recording shows.
    std::uint8_t sample = static_cast<std::uint8_t>(m.seed * 37);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The step lies in 1..7 and changes every 64 bytes. Seed 1 starts from 37 and steps by 2,
        // giving 39, 41 and so on, then steps by 3 from byte 64.
        sample = static_cast<std::uint8_t>(sample + 1 + (m.seed + i / 64) % 7);
        bytes[i] = sample;
    }
    return bytes;
}

std::optional<Bytes> VoiceBoard::read(std::uint32_t address, std::size_t length) const {
    // Testing address first keeps kSize - address from wrapping. A zero length at exactly kSize is
    // still answered, with no bytes.
    if (!present_ || address > kSize || length > kSize - address)
        return std::nullopt;
    return memory(address, length);
}

bool VoiceBoard::write(std::uint32_t address, const Bytes& data) {
    if (!present_ || address > kSize || data.size() > kSize - address)
        return false;
    setMemory(address, data);
    return true;
}

Bytes VoiceBoard::memory(std::uint32_t address, std::size_t length) const {
    if (address >= kSize)
        return {};
    const std::size_t kept = std::min<std::size_t>(length, kSize - address);
    return Bytes(memory_.begin() + address, memory_.begin() + static_cast<std::ptrdiff_t>(address + kept));
}

void VoiceBoard::setMemory(std::uint32_t address, const Bytes& data) {
    if (address >= kSize)
        return;
    const std::size_t kept = std::min<std::size_t>(data.size(), kSize - address);
    std::copy_n(data.begin(), kept, memory_.begin() + address);
}

std::pair<std::uint32_t, std::uint32_t> VoiceBoard::target(const TransferFault& fault) const {
    // For message 0 this wraps to a meaningless offset; faultFor skips entry and data faults
    // without a message, and the other transfers don't use it.
    const std::uint32_t entry = static_cast<std::uint32_t>(fault.message - 1) * kEntrySize;
    switch (fault.transfer) {
    case Transfer::ReadEntry:
    case Transfer::WriteEntry:
        return {entry, entry + kEntrySize};
    case Transfer::ReadData:
    case Transfer::WriteData: {
        // Where the directory says the message lies at this moment.
        const Bytes e = memory(entry, kEntrySize);
        // The top byte is widened before its shift, as a shift by 24 in int could reach the sign
        // bit.
        const std::uint32_t start = e[0] | e[1] << 8 | e[2] << 16 | static_cast<std::uint32_t>(e[3]) << 24;
        const std::uint32_t end = e[4] | e[5] << 8 | e[6] << 16 | static_cast<std::uint32_t>(e[7]) << 24;
        return {start, end};
    }
    case Transfer::ReadMarker:
    case Transfer::WriteMarker:
        return {kMarkerAddress, kSize};
    case Transfer::WriteDirectory:
        return {0, kDirectorySize};
    }
    return {0, 0};
}

// Faults are tried in configured order, and the first match alone uses up one of its count.
std::optional<FaultKind> VoiceBoard::faultFor(const wire::Request& r) {
    for (TransferFault& fault : faults_) {
        if (fault.count == 0 || isRead(fault.transfer) != (r.kind == wire::Kind::Read))
            continue;
        if (fault.message == 0 &&
            (fault.transfer == Transfer::ReadEntry || fault.transfer == Transfer::ReadData ||
             fault.transfer == Transfer::WriteEntry || fault.transfer == Transfer::WriteData))
            continue;
        const auto [first, last] = target(fault);
        // 64 bits keep address plus length from wrapping.
        const std::uint64_t end = static_cast<std::uint64_t>(r.address) + r.length;
        // Any overlap counts, even a partial one. Message 2's entry is 10..19, so a request at 0
        // of length 10 misses it and one of length 11 hits. An empty or reversed range from the
        // directory matches nothing.
        if (first < last && r.address < last && end > first) {
            --fault.count;
            return fault.kind;
        }
    }
    return std::nullopt;
}

} // namespace sim::voice
