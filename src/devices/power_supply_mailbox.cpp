/*
 * Talks to the power supply through a mailbox on the panel link: a request block goes in, a status
 * register is polled, and an answer block is read back and checked. mailboxExchange is the one
 * path to the device; mailboxRead, mailboxWrite, mailboxShortWrite and mailboxCommand build a
 * request with its sums and pass it there. The two Any functions cut longer ranges into pieces
 * with inPieces, which also moves the progress gauge. Results are 0 for success and 1 for failure,
 * and a failed request is not sent again here.
 */
#include "devices/power_supply_mailbox.h"

#include "app/clock.h"
#include "app/progress_sink.h"
#include "link/panel_link.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

using namespace PowerSupplyMailbox;

namespace {

constexpr std::uint8_t newRequestFollows = 43;
constexpr std::uint8_t requestInMailbox = 42;
constexpr std::size_t headerLength = 5;
constexpr std::uint8_t commandAccepted = 0xC7;

// Adds in unsigned and keeps the low byte, so the sum wraps at 256: 0xF0 + 0x20 = 0x110 gives
// 0x10.
std::uint8_t sumOf(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Kind, address, length and the header sum; then the data and their sum, if any.
std::vector<std::uint8_t> request(std::uint8_t kind, std::uint16_t address, std::size_t length,
                                  const std::uint8_t* data) {
    std::vector<std::uint8_t> bytes{kind, static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(length)};
    // Taken while bytes holds just the four header bytes; the data get a sum of their own below,
    // so this one must be added first. For address 0x1005 and length 2 it is kind + 0x17, cut to a
    // byte.
    bytes.push_back(sumOf(bytes));
    if (data) {
        bytes.insert(bytes.end(), data, data + length);
        bytes.push_back(sumOf(std::span(data, length)));
    }
    return bytes;
}

// Reads request[0] to request[4] unchecked, so the request needs its five header bytes;
// mailboxExchange refuses shorter ones beforehand.
bool accepted(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
    const std::uint8_t kind = request[0];
    if (kind == readRequest) {
        const std::size_t length = request[3];
        // A read answer is four bytes, the data and a sum over both: for 2 bytes asked, 7 in all,
        // the seventh being the sum of the first six.
        return answer.size() == length + headerLength && sumOf(answer.first(length + 4)) == answer.back();
    }
    // Other answers are checked against the request: their first four bytes must add up to its
    // header sum.
    if (answer.size() < 4 || sumOf(answer.first(4)) != request[4])
        return false;
    // A command must also be answered with 0xC7 first and 0 in the fourth byte; for the write
    // kinds the sum decides alone.
    return kind != commandRequest || (answer[0] == commandAccepted && answer[3] == 0);
}

// Status reads until the answer is ready, for at most timeoutMs. Each read
// takes more than a millisecond on any line, so the count bounds the loop
// even on a clock that only moves with the link's own pauses.
bool awaitAnswer(PanelLink& link, std::uint8_t page, unsigned timeoutMs) {
    const std::uint64_t deadline = nowMs() + timeoutMs;
    // The clock is looked at after the read, so a timeout of 0 still gets one read, and an answer
    // that turns up in the last read counts.
    for (unsigned poll = 0; poll <= timeoutMs; ++poll) {
        std::array<std::uint8_t, 2> status{};
        if (link.readBlock(status.data(), statusRegister, status.size(), bank, page) != 0)
            return false;
        if (status[0] & answerReadyBit)
            return true;
        if (nowMs() >= deadline)
            return false;
    }
    return false;
}

// The link's attached gauge, taken over from the link for a run of requests:
// the requests' own frames must not drive it.
class RequestGauge {
  public:
    // Without a sink or an attached gauge sink_ stays null and the object does nothing.
    RequestGauge(PanelLink& link, std::size_t fullRequests) : fullRequests_(fullRequests) {
        ProgressSink* sink = link.progressSink();
        if (sink && sink->gaugeAttached()) {
            sink_ = sink;
            sink_->detachGauge();
            // A run shorter than one full request would give a range of 0, so the range is then
            // left alone.
            if (fullRequests > 0)
                sink_->setRange(static_cast<int>(fullRequests));
        }
    }
    // Runs on the early return of inPieces too, so a failed run also leaves the gauge at 0.
    ~RequestGauge() {
        if (sink_)
            sink_->setGauge(0);
    }
    RequestGauge(const RequestGauge&) = delete;
    RequestGauge& operator=(const RequestGauge&) = delete;

    // Counts full requests, so a shorter last piece does not move the gauge: 120 bytes give a
    // range of 2, the gauge goes to 1 and 2, and the last 20 bytes change nothing.
    void beforeRequest(std::size_t index) {
        if (!sink_ || index >= fullRequests_)
            return;
        sink_->pumpEvents();
        sink_->setGauge(static_cast<int>(index + 1));
    }

  private:
    ProgressSink* sink_ = nullptr;
    std::size_t fullRequests_;
};

// Runs `one` over [address, address + length) in pieces of at most 50 bytes.
template <class Piece> int inPieces(std::uint16_t address, std::size_t length, Piece one) {
    // The last byte may be 0xFFFF but not beyond, so the cast of address + done below cannot wrap
    // to low memory. From 0xFFF0, 16 bytes pass and 17 are refused.
    if (address + length > 0x10000)
        return 1;
    PanelLink& link = panelLink();
    RequestGauge gauge(link, length / maxShortData);
    // A length of 0 sends nothing and succeeds. A failure stops at once with the earlier pieces
    // already carried out, so a caller may find its range partly read or partly written.
    for (std::size_t done = 0, index = 0; done < length; done += maxShortData, ++index) {
        gauge.beforeRequest(index);
        const std::size_t piece = std::min(maxShortData, length - done);
        if (one(static_cast<std::uint16_t>(address + done), done, piece) != 0)
            return 1;
    }
    return 0;
}

} // namespace

int mailboxExchange(std::span<const std::uint8_t> request, std::size_t answerLength, std::uint8_t page,
                    unsigned timeoutMs, std::uint8_t* answer) {
    // The upper limit on answerLength keeps the read below inside received; the lower limit on the
    // request gives accepted() its header.
    if (request.size() < headerLength || request.size() > maxRequestLength || answerLength == 0 ||
        answerLength > maxAnswerLength)
        return 1;
    PanelLink& link = panelLink();
    // Three steps in this order: announce a request, put its bytes in the mailbox, then pass on
    // their count and the length of the answer wanted.
    link.writeDeviceRequest(0, 0, newRequestFollows, deviceClass, page);
    if (link.writeBlock(request.data(), mailbox, static_cast<std::uint32_t>(request.size()), bank, page) != 0)
        return 1;
    link.writeDeviceRequest(static_cast<std::uint16_t>(request.size()),
                            static_cast<std::uint16_t>(answerLength), requestInMailbox, deviceClass, page);
    if (!awaitAnswer(link, page, timeoutMs))
        return 1;
    std::array<std::uint8_t, maxAnswerLength> received{};
    if (link.readBlock(received.data(), mailbox, static_cast<std::uint32_t>(answerLength), bank, page) != 0)
        return 1;
    const std::span<const std::uint8_t> got(received.data(), answerLength);
    if (!accepted(request, got))
        return 1;
    // Copied after the check, so a failed exchange leaves the caller's buffer as it was. The
    // pointer may be null when just the result matters.
    if (answer)
        std::copy(got.begin(), got.end(), answer);
    return 0;
}

int mailboxRead(std::uint8_t* destination, std::uint16_t address, std::size_t length, std::uint8_t page,
                unsigned timeoutMs) {
    if (length == 0 || length > maxShortData)
        return 1;
    std::array<std::uint8_t, maxAnswerLength> answer{};
    if (mailboxExchange(request(readRequest, address, length, nullptr), length + headerLength, page,
                        timeoutMs, answer.data()) != 0)
        return 1;
    // Skips the four bytes ahead of the data; the sum at the end stays behind.
    std::copy_n(answer.begin() + 4, length, destination);
    return 0;
}

int mailboxWrite(const std::uint8_t* data, std::uint16_t address, std::size_t length, std::uint8_t page,
                 unsigned timeoutMs) {
    if (length == 0 || length > maxWriteData)
        return 1;
    return mailboxExchange(request(writeRequest, address, length, data), shortAnswerLength, page, timeoutMs);
}

int mailboxShortWrite(const std::uint8_t* data, std::uint16_t address, std::size_t length, std::uint8_t page,
                      unsigned timeoutMs) {
    if (length == 0 || length > maxShortData)
        return 1;
    return mailboxExchange(request(shortWriteRequest, address, length, data), shortAnswerLength, page,
                           timeoutMs);
}

int mailboxCommand(std::uint8_t parameter1, std::uint8_t parameter2, std::uint8_t page, unsigned timeoutMs) {
    // These four bytes stand where other requests have kind, address and length; with the sum they
    // make five, the least mailboxExchange takes.
    std::vector<std::uint8_t> bytes{commandRequest, parameter1, parameter2, 0x00};
    bytes.push_back(sumOf(bytes));
    return mailboxExchange(bytes, shortAnswerLength, page, timeoutMs);
}

int mailboxReadAny(std::uint8_t* destination, std::uint16_t address, std::size_t length, std::uint8_t page,
                   unsigned timeoutMs) {
    return inPieces(address, length, [&](std::uint16_t at, std::size_t done, std::size_t piece) {
        return mailboxRead(destination + done, at, piece, page, timeoutMs);
    });
}

int mailboxShortWriteAny(const std::uint8_t* data, std::uint16_t address, std::size_t length,
                         std::uint8_t page, unsigned timeoutMs) {
    return inPieces(address, length, [&](std::uint16_t at, std::size_t done, std::size_t piece) {
        return mailboxShortWrite(data + done, at, piece, page, timeoutMs);
    });
}
