#include "link/panel_link.h"

#include "app/clock.h"
#include "app/progress_sink.h"
#include "images/brand_table.h"
#include "link/frame_codec.h"
#include "link/frame_plan.h"
#include "link/lan_transport.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned pauseBeforeReadMs = 3;
constexpr unsigned pauseAroundReopenMs = 20;
constexpr unsigned replyTimeoutMs = 1200;
constexpr unsigned extendedReplyTimeoutMs = 1000;
constexpr unsigned timeoutPerByteMs = 10;
constexpr std::uint8_t extendedReadAttempts = 10;
constexpr std::uint16_t extendedFrameSize = 20;

// Generous: the line has no flow control, so a write only waits for the wire.
unsigned writeTimeoutMs(std::size_t count, int baud) {
    return static_cast<unsigned>(count * 11 * 1000 / static_cast<std::size_t>(baud) * 2 + 1000);
}

bool isPanelOwnBank(std::uint8_t bank) {
    return bank == registerBank || bank == voiceMemoryBank || bank == panelMemoryBank;
}

PanelLink* installedLink = nullptr;

} // namespace

PanelLink::PanelLink() = default;
PanelLink::~PanelLink() = default;

PanelLink& panelLink() {
    static PanelLink programLink;
    return installedLink ? *installedLink : programLink;
}

void installPanelLink(PanelLink* link) {
    installedLink = link;
}

// ---------------------------------------------------------------- open, close

int PanelLink::open(int port) {
    if (lanMode_) {
        if (!lan_) {
            openFailureText_ = lanUnavailableText;
            return 1;
        }
        const int result = lan_->open();
        openFailureText_ = result != 0 ? lan_->openFailureText() : std::string();
        return result;
    }
    reopenWith_ = ReopenWith::Open;
    portNumber_ = port;
    if (openSerial(port, highSpeed_ ? highSpeedBaud : normalBaud) != 0)
        return 1;
    linkOpen_ = true;
    return 0;
}

int PanelLink::openSlow(int port) {
    reopenWith_ = ReopenWith::OpenSlow;
    portNumber_ = port;
    return openSerial(port, slowBaud);
}

std::optional<std::string> PanelLink::devicePath(int port) const {
    return (portMap_ ? *portMap_ : ComPortMap::fromSettings()).devicePath(port);
}

int PanelLink::openSerial(int port, int baud) {
    dropPort();
    const std::optional<std::string> device = devicePath(port);
    if (!device) {
        openFailureText_ = "COM" + std::to_string(port) + " is not connected to any serial device.";
        return 1;
    }
    port_.emplace();
    const SerialStatus status = port_->open(*device, baud);
    if (status != SerialStatus::Ok) {
        openFailureText_ = serialOpenFailureText(status, *device, port_->lastErrorText());
        port_.reset();
        return 1;
    }
    openFailureText_.clear();
    return 0;
}

int PanelLink::reopen() {
    return reopenWith_ == ReopenWith::OpenSlow ? openSlow(portNumber_) : open(portNumber_);
}

void PanelLink::close() {
    dropPort();
    if (lanMode_ && lan_)
        lan_->close();
    linkOpen_ = false;
    releaseFlag_ = false;
    use128ByteFrames_ = false;
}

void PanelLink::dropPort() {
    port_.reset();
}

// ---------------------------------------------------------------- raw bytes

void PanelLink::discardInput() {
    if (port_)
        port_->discardInput();
}

int PanelLink::writeRaw(const std::uint8_t* data, std::size_t count) {
    if (!port_)
        return 1;
    const int written = port_->write(data, count, writeTimeoutMs(count, port_->baud()));
    return written == static_cast<int>(count) ? 0 : 1;
}

int PanelLink::readRaw(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) {
    if (!port_)
        return -1;
    return port_->read(destination, count, timeoutMs);
}

// ---------------------------------------------------------------- single frames

int PanelLink::exchange(std::span<std::uint8_t> request, std::span<std::uint8_t> reply, unsigned timeoutMs,
                        bool positionScramble) {
    if (!port_) {
        lastFailure_ = "port not open";
        return -1;
    }
    const std::uint8_t key = currentBrand.linkKey;
    // A late answer to an earlier frame must not pass for this one's.
    port_->discardInput();
    scrambleRequest(request, key, positionScramble);
    const int sent =
        port_->write(request.data(), request.size(), writeTimeoutMs(request.size(), port_->baud()));
    if (sent != static_cast<int>(request.size())) {
        lastFailure_ = "request not sent: " + port_->lastErrorText();
        return -1;
    }
    const int received = port_->read(reply.data(), reply.size(), timeoutMs);
    if (received != static_cast<int>(reply.size())) {
        lastFailure_ = "answer of " + std::to_string(std::max(received, 0)) + " of " +
                       std::to_string(reply.size()) + " bytes within " + std::to_string(timeoutMs) + " ms";
        return -1;
    }
    unscrambleReply(reply, key, positionScramble);
    return 0;
}

int PanelLink::readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                         std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    if (lanMode_)
        return lan_ ? lan_->readFrame(destination, address, length, bank, page) : -1;
    return readFrameSerial(destination, address, length, bank, page, positionScramble);
}

int PanelLink::writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                          std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    if (lanMode_)
        return lan_ ? lan_->writeFrame(data, address, length, bank, page) : -1;
    return writeFrameSerial(data, address, length, bank, page, positionScramble);
}

int PanelLink::readFrameSerial(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                               std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    sleepMs(pauseBeforeReadMs);
    FrameHeader header = buildFrameHeader(FrameDirection::Read, address, length, bank, page);
    std::vector<std::uint8_t> reply(length + 1u);
    if (exchange(header, reply, replyTimeoutMs + timeoutPerByteMs * length, positionScramble) != 0)
        return -1;
    const std::span<const std::uint8_t> data(reply.data(), length);
    if (byteSum(data) != reply[length]) {
        lastFailure_ = "answer checksum does not match";
        return -1;
    }
    std::copy(data.begin(), data.end(), destination);
    return 0;
}

int PanelLink::writeFrameSerial(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                                std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    const FrameHeader header = buildFrameHeader(FrameDirection::Write, address, length, bank, page);
    std::vector<std::uint8_t> request(header.begin(), header.end());
    request.insert(request.end(), data, data + length);
    const std::uint8_t dataSum = byteSum(std::span<const std::uint8_t>(data, length));
    std::uint8_t acknowledge = 0;
    if (exchange(request, std::span<std::uint8_t>(&acknowledge, 1), replyTimeoutMs, positionScramble) != 0)
        return -1;
    if (acknowledge != dataSum) {
        lastFailure_ = "acknowledge does not match the data sent";
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- blocks

std::uint16_t PanelLink::frameSizeFor(std::uint8_t bank) const {
    std::uint16_t size = 66;
    if (releaseFlag_ && isPanelOwnBank(bank))
        size = 100;
    if (use128ByteFrames_)
        size = 128;
    if (highSpeed_)
        size = 768;
    return size;
}

int PanelLink::withRetries(const std::function<int()>& attempt) {
    // A caller's attempt count holds for one frame only.
    const std::uint8_t attempts = retries_;
    retries_ = defaultRetries;
    for (std::uint8_t done = 0; done < attempts; ++done) {
        if (attempt() == 0)
            return 0;
        dropPort();
        sleepMs(pauseAroundReopenMs);
        reopen();
        sleepMs(pauseAroundReopenMs);
    }
    errorFlag_ = true;
    return 1;
}

int PanelLink::readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                         std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    if (lanMode_) {
        retries_ = defaultRetries;
        return lan_ ? lan_->readBlock(destination, address, length, bank, page, lanContext())
                    : lanUnavailable();
    }
    const int result =
        transferInFrames(length, frameSizeFor(bank), sink_, [&](std::uint32_t offset, std::uint16_t count) {
            return withRetries([&] {
                return readFrameSerial(destination + offset, address + offset, count, bank, page,
                                       positionScramble);
            });
        });
    return result == 0 ? 0 : 1;
}

int PanelLink::writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                          std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    if (lanMode_) {
        retries_ = defaultRetries;
        return lan_ ? lan_->writeBlock(data, address, length, bank, page, lanContext()) : lanUnavailable();
    }
    const int result =
        transferInFrames(length, frameSizeFor(bank), sink_, [&](std::uint32_t offset, std::uint16_t count) {
            return withRetries([&] {
                return writeFrameSerial(data + offset, address + offset, count, bank, page, positionScramble);
            });
        });
    return result == 0 ? 0 : 1;
}

int PanelLink::readExtendedFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                                 std::uint8_t device) {
    sleepMs(pauseBeforeReadMs);
    const std::uint16_t asked = static_cast<std::uint16_t>(length + extendedReadPreamble);
    FrameHeader header =
        buildExtendedReadHeader(address, static_cast<std::uint8_t>(asked), device, currentBrand.brandPage);
    std::vector<std::uint8_t> reply(asked + 1u);
    if (exchange(header, reply, extendedReplyTimeoutMs + timeoutPerByteMs * asked, false) != 0)
        return -1;
    if (byteSum(std::span<const std::uint8_t>(reply.data(), asked)) != reply[asked]) {
        lastFailure_ = "answer checksum does not match";
        return -1;
    }
    std::copy_n(reply.begin() + extendedReadPreamble, length, destination);
    return 0;
}

int PanelLink::readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                                 std::uint8_t device) {
    if (lanMode_)
        return lan_ ? lan_->readExtendedBlock(destination, address, length, device, lanContext())
                    : lanUnavailable();
    const int result =
        transferInFrames(length, extendedFrameSize, sink_, [&](std::uint32_t offset, std::uint16_t count) {
            for (std::uint8_t attempt = 0; attempt < extendedReadAttempts; ++attempt) {
                if (readExtendedFrame(destination + offset, address + offset, count, device) == 0)
                    return 0;
                dropPort();
                sleepMs(pauseAroundReopenMs);
                open(portNumber_);
                sleepMs(pauseAroundReopenMs);
            }
            errorFlag_ = true;
            return -1;
        });
    return result == 0 ? 0 : -1;
}

// ---------------------------------------------------------------- LAN

LanBlockContext PanelLink::lanContext() {
    return LanBlockContext{.sink = sink_, .use128ByteFrames = use128ByteFrames_, .errorFlag = errorFlag_};
}

int PanelLink::lanUnavailable() {
    lastFailure_ = lanUnavailableText;
    // The block never ran, but an attached gauge must not wait for the next one.
    if (sink_ && sink_->gaugeAttached()) {
        sink_->setGauge(0);
        sink_->detachGauge();
    }
    return 1;
}
