#include "link/panel_link.h"

#include "link/lan_link.h"

#include <utility>

namespace {

PanelLink* installedLink = nullptr;

} // namespace

PanelLink::PanelLink() : noLan_(lanTransportRules, lanUnavailableText) {}
PanelLink::~PanelLink() = default;

PanelLink& panelLink() {
    static PanelLink programLink;
    return installedLink ? *installedLink : programLink;
}

void installPanelLink(PanelLink* link) {
    installedLink = link;
}

LinkTransport& PanelLink::transport() {
    if (!lanMode_)
        return serial_;
    return lan_ ? *lan_ : noLan_;
}

const LinkTransport& PanelLink::transport() const {
    return const_cast<PanelLink*>(this)->transport();
}

FrameSizeFlags PanelLink::frameSizeFlags() const {
    return FrameSizeFlags{releaseFlag_, use128ByteFrames_, serial_.highSpeed()};
}

BlockContext PanelLink::blockContext(bool positionScramble) {
    return BlockContext{.sink = sink_,
                        .frameSizes = frameSizeFlags(),
                        // A caller's attempt count holds for the next block's first frame only.
                        .firstFrameAttempts = std::exchange(retries_, defaultRetries),
                        .positionScramble = positionScramble,
                        .errorFlag = errorFlag_};
}

// ---------------------------------------------------------------- open, close

int PanelLink::open(int port) {
    LinkTransport& chosen = transport();
    lastOpened_ = &chosen;
    return chosen.open(port);
}

int PanelLink::openSlow(int port) {
    lastOpened_ = &serial_;
    return serial_.openSlow(port);
}

void PanelLink::close() {
    // A port opened slowly is the serial line's whatever the mode.
    serial_.close();
    transport().close();
    releaseFlag_ = false;
    use128ByteFrames_ = false;
}

void PanelLink::dropPort() {
    serial_.dropPort();
}

// ---------------------------------------------------------------- raw bytes

void PanelLink::discardInput() {
    serial_.discardInput();
}

int PanelLink::writeRaw(const std::uint8_t* data, std::size_t count) {
    return serial_.writeRaw(data, count);
}

int PanelLink::readRaw(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) {
    return serial_.readRaw(destination, count, timeoutMs);
}

// ---------------------------------------------------------------- frames and blocks

int PanelLink::readFrame(std::uint8_t* destination, std::uint32_t address, std::uint16_t length,
                         std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    return transport().readFrame(destination, address, length, bank, page, positionScramble);
}

int PanelLink::writeFrame(const std::uint8_t* data, std::uint32_t address, std::uint16_t length,
                          std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    return transport().writeFrame(data, address, length, bank, page, positionScramble);
}

std::uint16_t PanelLink::frameSizeFor(std::uint8_t bank) const {
    return blockFrameSize(transport().rules().frameSizes, frameSizeFlags(), bank);
}

int PanelLink::readBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                         std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    return transport().readBlock(destination, address, length, bank, page, blockContext(positionScramble));
}

int PanelLink::writeBlock(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                          std::uint8_t bank, std::uint8_t page, bool positionScramble) {
    return transport().writeBlock(data, address, length, bank, page, blockContext(positionScramble));
}

int PanelLink::readExtendedBlock(std::uint8_t* destination, std::uint32_t address, std::uint32_t length,
                                 std::uint8_t device) {
    // Its attempts are its own: the caller's count stays for the next block.
    const BlockContext context{.sink = sink_, .errorFlag = errorFlag_};
    return transport().readExtendedBlock(destination, address, length, device, context);
}
