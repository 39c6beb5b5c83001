/*
 * Plays the modem's side of the serial line as a state machine. receive() collects bytes in
 * buffer_ and, depending on state_, searches them for the text command, decodes them as scrambled
 * frames or cuts them into raw packets. A frame written to 0x4003 opens the loader, a complete
 * kernel starts the flash phase, and the end packet leads back to the initial state. Planned
 * faults withhold or spoil answers on the way, and record_ keeps what arrived. The caller reports
 * a pause through quiet(), which discards a partial frame or packet.
 */
#include "sim/modem/modem.h"

#include "src/images/device_secrets.h"

#include <algorithm>
#include <string_view>

namespace sim::modem {
namespace {

constexpr std::string_view kTextCommand = "nnfrpofc_omjrnzdqu_febcji";
constexpr std::uint16_t kIdentity = 0xFEC0;
constexpr std::uint16_t kModeText = 0x4000;
constexpr std::uint16_t kUpdateMode = 0x4003;
// Two address bytes and 64 of data; a flash packet has four address bytes and 128 of data.
constexpr std::size_t kKernelPacket = 66;
constexpr std::size_t kFlashPacket = 132;
constexpr std::uint32_t kKernelFirst = 0x0400;
// 24 packets of 64 bytes, the last one at 0x09C0.
constexpr std::uint32_t kKernelLength = 1536;
constexpr std::size_t kKernelData = 64;
constexpr std::size_t kFlashData = 128;
constexpr std::size_t kMaxRead = 64;

// Two letters followed by twelve bytes in steps of 7, from 0x31 to 0x7E, 14 in all.
Bytes generatedIdentity(ModemKind kind) {
    Bytes identity{static_cast<std::uint8_t>(kind == ModemKind::Telquo ? 'T' : 'S'), 'M'};
    for (std::uint8_t i = 0; identity.size() < 14; ++i)
        identity.push_back(static_cast<std::uint8_t>(0x31 + 7 * i));
    return identity;
}

Bytes withSum(Bytes data) {
    // The sum is computed before the append, so it covers the data alone.
    data.push_back(sum8(data));
    return data;
}

} // namespace

// config_ is declared first and therefore initialised first; the other initialisers read it and
// not the moved-from parameter. packetFaults_ is a copy of its own because refused() counts it
// down.
Modem::Modem(ModemConfig config)
    : config_(std::move(config)), key_(device_secrets::linkKeys.at(static_cast<std::size_t>(config_.brand))),
      state_(config_.kind == ModemKind::Telquo ? State::Running : State::Locked),
      packetFaults_(config_.packetFaults) {
    for (const Fault& fault : config_.frameFaults)
        frameFaults_.add(fault);
    Bytes identity = generatedIdentity(config_.kind);
    // Configured bytes replace the start of the generated identity: four of them leave bytes 4 to
    // 13 generated.
    std::copy(config_.identity.begin(), config_.identity.end(), identity.begin());
    registers_.write(kIdentity, identity);
    // modeText applies to the standard modem only and begins at 0x4005, after five fixed
    // characters. The resize pads with spaces or cuts at 16, so at most 11 of its characters are
    // kept.
    std::string text = config_.kind == ModemKind::Telquo ? "T3.10TELQUO" : "S2.04" + config_.modeText;
    text.resize(16, ' ');
    registers_.write(kModeText, Bytes(text.begin(), text.end()));
    record_.kernel.assign(kKernelLength, 0xFF);
    record_.application.assign(0x10000 - applicationFirst(), 0xFF);
}

std::uint32_t Modem::applicationFirst() const {
    return config_.kind == ModemKind::Telquo ? 0xA000 : 0x4000;
}

// state_ stays as it is, so a pause between packets does not end an update.
void Modem::quiet() {
    buffer_.clear();
}

Bytes Modem::receive(const std::uint8_t* data, std::size_t count, int hostBaud) {
    if (hostBaud != 0 && hostBaud != baud()) {
        // At another rate the bytes arrive garbled: nothing the modem can read.
        ++record_.framesAtWrongRate;
        return {};
    }
    buffer_.insert(buffer_.end(), data, data + count);
    Bytes out;
    // One call may bring several frames or packets. Each pass handles at most one and looks at
    // state_ again, so bytes behind a mode change are read in the new mode. The loop ends when a
    // pass consumed nothing or the buffer is empty.
    for (;;) {
        Bytes answer;
        const std::size_t before = buffer_.size();
        switch (state_) {
        case State::Locked:
            lookForTextCommand();
            break;
        case State::Running:
            answer = takeFrame();
            break;
        // With a key of 0x5A, a first byte of 0x5A or 0x5B unscrambles to 0 or 1 and is read as a
        // frame; 0x04 becomes 0x5E and is read as a kernel packet.
        case State::UpdateMode:
            // Frames start with a scrambled command byte; kernel packets with an address.
            if (!buffer_.empty() && ((buffer_[0] ^ key_) & 0xFE) == 0x00)
                answer = takeFrame();
            else
                answer = takePacket();
            break;
        case State::KernelRunning:
            answer = takePacket();
            break;
        // No transition leads out of this state: whatever arrives is dropped unanswered.
        case State::Hung:
            buffer_.clear();
            break;
        }
        out.insert(out.end(), answer.begin(), answer.end());
        if (buffer_.size() == before || buffer_.empty())
            return out;
    }
}

bool Modem::lookForTextCommand() {
    const auto found = std::search(buffer_.begin(), buffer_.end(), kTextCommand.begin(), kTextCommand.end());
    if (found == buffer_.end()) {
        // Keep what could be the start of the command.
        if (buffer_.size() > kTextCommand.size())
            buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<long>(kTextCommand.size()));
        return false;
    }
    ++record_.textCommands;
    // Bytes behind the command stay in the buffer, and the next pass of receive() reads them as a
    // frame.
    buffer_.erase(buffer_.begin(), found + static_cast<long>(kTextCommand.size()));
    state_ = State::Running;
    return true;
}

Bytes Modem::takeFrame() {
    if (buffer_.size() < wire::kHeaderSize)
        return {};
    // Unscrambled in a copy: if the frame is still incomplete, the buffer must stay as received
    // for the next try.
    Bytes header(buffer_.begin(), buffer_.begin() + wire::kHeaderSize);
    for (std::uint8_t& b : header)
        b ^= key_;
    std::optional<wire::Request> request = wire::decodeHeader(header.data());
    // The length of an unreadable or unsupported frame is not relied on, so everything buffered
    // goes with it.
    if (!request || request->bank != 0 || request->kind == wire::Kind::ExtendedRead) {
        buffer_.clear();
        return {};
    }
    const std::size_t size = wire::kHeaderSize + wire::dataLength(*request);
    if (buffer_.size() < size)
        return {};
    for (std::size_t i = wire::kHeaderSize; i < size; ++i)
        request->data.push_back(buffer_[i] ^ key_);
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(size));

    // Frames are numbered from 1, including those left unanswered. A NoReply fault returns before
    // answerFrame(), so a mode write lost this way does not open the loader and can be sent again.
    const std::optional<Fault> fault = frameFaults_.forFrame(++framesUnderstood_);
    if (fault && fault->kind == FaultKind::NoReply)
        return {};
    Bytes reply = answerFrame(*request);
    if (reply.empty())
        return {};
    ++record_.framesAnswered;
    // Raises the last byte by one: the sum of a read, or the acknowledgement of a mode write,
    // which becomes 0x01. The request has already taken effect by then.
    if (fault && fault->kind == FaultKind::BadChecksum)
        reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
    for (std::uint8_t& b : reply)
        b ^= key_;
    return reply;
}

// An empty result means silence. Reads are answered only in Running and for 1 to 64 bytes. The
// mode write has no such state check, so repeating it in UpdateMode is acknowledged again.
Bytes Modem::answerFrame(const wire::Request& request) {
    if (request.kind == wire::Kind::Read) {
        if (state_ != State::Running || request.length == 0 || request.length > kMaxRead)
            return {};
        return withSum(registers_.read(request.address, request.length));
    }
    if (request.address != kUpdateMode || request.data != Bytes{0x00, 0x00})
        return {};
    ++record_.updateModeWrites;
    state_ = State::UpdateMode;
    return {0x00};
}

Bytes Modem::takePacket() {
    // The size is fixed before the packet is handled, because handling it may change state_. A
    // packet that is not acknowledged is consumed all the same.
    const std::size_t size = state_ == State::UpdateMode ? kKernelPacket : kFlashPacket;
    if (buffer_.size() < size)
        return {};
    const Bytes packet(buffer_.begin(), buffer_.begin() + static_cast<long>(size));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(size));
    const bool acknowledged = size == kKernelPacket ? kernelPacket(packet) : flashPacket(packet);
    return acknowledged ? Bytes{config_.ack} : Bytes{};
}

// Each match uses up one count: a fault with count 2 refuses the first two tries of that packet
// and lets the third through.
bool Modem::refused(PacketFault::Phase phase, int index) {
    for (PacketFault& f : packetFaults_) {
        if (f.phase == phase && f.index == index && f.count > 0) {
            --f.count;
            ++record_.packetsUnacknowledged;
            return true;
        }
    }
    return false;
}

bool Modem::kernelPacket(const Bytes& packet) {
    const std::uint32_t address = static_cast<std::uint32_t>(packet[0] << 8 | packet[1]);
    if (address == 0) {
        if (refused(PacketFault::Phase::Start, 0))
            return false;
        // Repeated packets are recorded again, so completeness is judged by distinct addresses,
        // 1536 / 64 = 24 of them. Sorting a copy keeps the recorded order of arrival.
        std::vector<std::uint32_t> received = record_.kernelAddresses;
        std::sort(received.begin(), received.end());
        received.erase(std::unique(received.begin(), received.end()), received.end());
        const bool complete = received.size() == kKernelLength / kKernelData;
        state_ = complete ? State::KernelRunning : State::Hung;
        record_.kernelStarted = complete;
        return complete;
    }
    if (address < kKernelFirst || address >= kKernelFirst + kKernelLength ||
        (address - kKernelFirst) % kKernelData)
        return false;
    // Faults count packets from the start of the range: address 0x0440 has index 1.
    if (refused(PacketFault::Phase::Kernel, static_cast<int>((address - kKernelFirst) / kKernelData)))
        return false;
    std::copy(packet.begin() + 2, packet.end(), record_.kernel.begin() + (address - kKernelFirst));
    record_.kernelAddresses.push_back(address);
    return true;
}

bool Modem::flashPacket(const Bytes& packet) {
    const std::uint32_t address = std::uint32_t{packet[0]} << 24 | std::uint32_t{packet[1]} << 16 |
                                  std::uint32_t{packet[2]} << 8 | packet[3];
    const Bytes data(packet.begin() + 4, packet.end());
    if (address == 0) {
        // The end packet: the modem restarts into its new firmware.
        record_.endPacketAddress = address;
        record_.endPacketData = data;
        // A standard modem is locked again and needs the text command before it answers frames;
        // the other kind answers them at once.
        state_ = config_.kind == ModemKind::Telquo ? State::Running : State::Locked;
        return false;
    }
    const std::uint32_t first = applicationFirst();
    // The limit is subtracted from the end of the range because adding to a 32-bit address could
    // wrap. The last address accepted is 0xFF80.
    if (address < first || address > 0x10000 - kFlashData || (address - first) % kFlashData)
        return false;
    if (refused(PacketFault::Phase::Flash, static_cast<int>((address - first) / kFlashData)))
        return false;
    std::copy(data.begin(), data.end(), record_.application.begin() + (address - first));
    // The standard modem's bytes are transformed in this copy only, so record_.application can
    // still be compared with what was sent.
    Bytes stored = data;
    if (config_.kind == ModemKind::Standard)
        for (std::uint8_t& b : stored)
            b = device_secrets::imageScramble(b);
    flash_.write(address, stored);
    record_.flashAddresses.push_back(address);
    return true;
}

} // namespace sim::modem
