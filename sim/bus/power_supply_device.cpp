/*
 * Answers requests through a mailbox. The host writes a request into the mailbox and announces it
 * at kRequestRegister; announce() lets answerFor() check it and build the answer, copies that over
 * the start of the mailbox and sets answerReady_, which the host sees by polling kStatusRegister.
 * answerRead() and acceptWrite() do not touch memory_, which host requests reach through the
 * mailbox. A request that fails a check gets no answer, and the status stays not ready.
 */
#include "sim/bus/power_supply_device.h"

#include <algorithm>

namespace sim::bus {
namespace {

constexpr std::uint8_t kNewRequest = 43;
constexpr std::uint8_t kRequestInMailbox = 42;
constexpr std::uint8_t kAnswerReady = 0x08;
constexpr std::size_t kHeader = 5;
constexpr std::size_t kMaxShortData = 50;
constexpr std::size_t kMaxWriteData = 128;
constexpr std::uint8_t kRead = 0x01;
constexpr std::uint8_t kShortWrite = 0x02;
constexpr std::uint8_t kCommand = 0x38;
constexpr std::uint8_t kWrite = 0x39;
constexpr std::uint8_t kCommandAccepted = 0xC7;
constexpr std::uint8_t kCommandRefused = 0x3F;
constexpr std::uint16_t kModelByte = 0x1005;
constexpr std::uint16_t kRestart = 0x000A;

bool within(std::uint32_t address, std::size_t length, std::uint32_t first, std::size_t size) {
    return length > 0 && address >= first && address - first + length <= size;
}

std::uint16_t word(const Bytes& data, std::size_t at) {
    // Low byte first, unlike the addresses inside a request: 06 00 is 6.
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

} // namespace

PowerSupplyDevice::PowerSupplyDevice(DeviceConfig config) : BusDevice(std::move(config)) {
    memory_.write(kModelByte, {config_.powerSupply.model, config_.powerSupply.secondByte});
}

bool PowerSupplyDevice::restarting() const {
    return restartUntil_ && std::chrono::steady_clock::now() < *restartUntil_;
}

std::optional<Bytes> PowerSupplyDevice::answerRead(std::uint32_t address, std::size_t length) {
    if (address == kStatusRegister && length <= 2) {
        if (!answerReady_)
            ++busyStatusReads_;
        Bytes status{static_cast<std::uint8_t>(answerReady_ ? kAnswerReady : 0), 0x00};
        status.resize(length);
        return status;
    }
    if (within(address, length, kMailbox, kMailboxSize))
        return Bytes(mailbox_.begin() + (address - kMailbox),
                     mailbox_.begin() + (address - kMailbox + length));
    return std::nullopt;
}

bool PowerSupplyDevice::acceptWrite(std::uint32_t address, const Bytes& data) {
    if (within(address, data.size(), kMailbox, kMailboxSize)) {
        std::copy(data.begin(), data.end(), mailbox_.begin() + (address - kMailbox));
        return true;
    }
    if (address != kRequestRegister || data.size() != 5)
        return false;
    // The five bytes are request length, answer length and a code. Code 43 comes with two zero
    // lengths and clears the ready flag, so that an old answer is not taken for the next one.
    if (data[4] == kNewRequest && word(data, 0) == 0 && word(data, 2) == 0) {
        answerReady_ = false;
        return true;
    }
    if (data[4] == kRequestInMailbox) {
        announce(word(data, 0), word(data, 2));
        return true;
    }
    return false;
}

std::optional<MailboxFault::Kind> PowerSupplyDevice::faultForRequest(int number) const {
    // A fault with request 3 and count 2 covers requests 3 and 4.
    for (const MailboxFault& f : config_.powerSupply.faults)
        if (number >= f.request && number < f.request + f.count)
            return f.kind;
    return std::nullopt;
}

void PowerSupplyDevice::announce(std::uint16_t requestLength, std::uint16_t answerLength) {
    // The number is taken before any check, so requests that go unanswered, for instance during a
    // restart, also move the count the faults are matched against.
    const int number = ++announced_;
    const std::size_t length = std::min<std::size_t>(requestLength, kMailboxSize);
    requests_.push_back({Bytes(mailbox_.begin(), mailbox_.begin() + length), answerLength, false});
    answerReady_ = false;
    if (requestLength > kMailboxSize || answerLength > kMailboxSize || config_.powerSupply.neverReady ||
        restarting())
        return;
    // Has to be set before answerFor(), which applies it through applyFault().
    currentFault_ = faultForRequest(number);
    if (currentFault_ == MailboxFault::Kind::NoAnswer)
        return;
    std::optional<Bytes> answer = answerFor(requests_.back().bytes);
    if (!answer)
        return;
    std::copy(answer->begin(), answer->end(), mailbox_.begin());
    answerReady_ = true;
    requests_.back().answered = true;
    const Bytes& request = requests_.back().bytes;
    // Only kWrite restarts the supply, not kShortWrite. Its own answer is ready by now and stays
    // readable during the restart, which holds back newly announced requests alone.
    if (request[0] == kWrite && (request[1] << 8 | request[2]) == kRestart) {
        ++restarts_;
        restartUntil_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.powerSupply.rebootMs);
    }
}

std::optional<Bytes> PowerSupplyDevice::answerFor(const Bytes& request) {
    // A header is kind, address high and low, data count and the sum of these four. Reading two
    // bytes at 0x1005 is 01 10 05 02 18, answered by default with 01 10 05 02 3C 0C 60, where the
    // final sum covers all bytes before it.
    if (request.size() < kHeader || sum8(request.data(), 4) != request[4])
        return std::nullopt;
    std::optional<Bytes> answer;
    switch (request[0]) {
    case kRead: {
        const std::size_t n = request[3];
        if (request.size() != kHeader || n == 0 || n > kMaxShortData)
            return std::nullopt;
        answer = Bytes(request.begin(), request.begin() + 4);
        const Bytes data = memory_.read(static_cast<std::uint32_t>(request[1] << 8 | request[2]), n);
        answer->insert(answer->end(), data.begin(), data.end());
        answer->push_back(sum8(*answer));
        break;
    }
    case kWrite:
    case kShortWrite:
        answer = answerWrite(request);
        break;
    case kCommand:
        answer = answerCommand(request);
        break;
    default:
        return std::nullopt;
    }
    // Comes after a write has been stored, so a faulty answer does not mean the data was lost.
    if (answer)
        applyFault(*answer, request[0]);
    return answer;
}

std::optional<Bytes> PowerSupplyDevice::answerWrite(const Bytes& request) {
    const std::size_t n = request[3];
    const std::size_t limit = request[0] == kWrite ? kMaxWriteData : kMaxShortData;
    // The data is followed by a sum of its own: 3 bytes make a request of 5 + 3 + 1 = 9. Nothing
    // is stored unless length and sum both fit.
    if (n == 0 || n > limit || request.size() != kHeader + n + 1 ||
        sum8(request.data() + kHeader, n) != request.back())
        return std::nullopt;
    memory_.write(static_cast<std::uint32_t>(request[1] << 8 | request[2]),
                  Bytes(request.begin() + kHeader, request.begin() + kHeader + n));
    return Bytes(request.begin(), request.begin() + kHeader);
}

std::optional<Bytes> PowerSupplyDevice::answerCommand(const Bytes& request) {
    if (request.size() != kHeader || request[3] != 0)
        return std::nullopt;
    // A command carries the model and second byte where other requests have the address. A
    // mismatch is still answered, with the refusal code.
    const bool ours = request[1] == config_.powerSupply.model && request[2] == config_.powerSupply.secondByte;
    if (ours)
        ++commandsAccepted_;
    // With the default model, request 38 3C 0C 00 80 gives byte 2 as 0x80 - 0xC7 - 0x3C = 0x7D
    // modulo 256, so the answer is C7 3C 7D 00 80.
    const std::uint8_t code = ours ? kCommandAccepted : kCommandRefused;
    // Bytes 0-3 sum to the request's header sum, whatever the code.
    Bytes answer{code, request[1], static_cast<std::uint8_t>(request[4] - code - request[1]), 0x00};
    answer.push_back(sum8(answer));
    return answer;
}

void PowerSupplyDevice::applyFault(Bytes& answer, std::uint8_t kind) const {
    if (!currentFault_)
        return;
    switch (*currentFault_) {
    case MailboxFault::Kind::BadSum:
        // A read ends in its sum, so that byte is changed. Other answers keep the header sum in
        // byte 4 and change byte 1, which then no longer fits it.
        if (kind == kRead)
            answer.back() = static_cast<std::uint8_t>(answer.back() + 1);
        else
            answer[1] = static_cast<std::uint8_t>(answer[1] + 1);
        break;
    case MailboxFault::Kind::BadCode:
        // Byte 2 moves the other way to keep the sum: C7 3C 7D becomes C6 3C 7E.
        answer[0] = static_cast<std::uint8_t>(answer[0] - 1);
        answer[2] = static_cast<std::uint8_t>(answer[2] + 1);
        break;
    case MailboxFault::Kind::BadByte3:
        answer[3] = static_cast<std::uint8_t>(answer[3] + 1);
        answer[2] = static_cast<std::uint8_t>(answer[2] - 1);
        break;
    case MailboxFault::Kind::NoAnswer:
        break;
    }
}

} // namespace sim::bus
