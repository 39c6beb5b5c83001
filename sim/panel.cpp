/*
 * Answers decoded requests from simulated memories. handle() sends each request by kind to read(),
 * write() or extendedRead(), which choose the store by bank: registers, eeprom, voice board, or
 * the device bus for the rest. A modelled voice board, when present, takes the place of the plain
 * memory for bank 254. Writes to control registers act as commands and change the bus state, the
 * boot loader or the baud rate.
 */
#include "sim/panel.h"

#include "sim/panel_layout.h"

namespace sim {
namespace {

// Bank 253 writes the panel's eeprom (bank 255) without entering programming;
// framed like a device bank, it carries address bits 16-23 in its page byte.
constexpr int kEepromQuietBank = 253;

// Page 0x01 with address 0x2345 gives 0x012345.
std::uint32_t eepromAddress(const wire::Request& r) {
    return static_cast<std::uint32_t>(r.page) << 16 | r.address;
}

Bytes withSum(Bytes data) {
    data.push_back(sum8(data));
    return data;
}

} // namespace

Panel::Panel(const Scenario& scenario)
    : linkKey_(scenario.linkKey()), brandPage_(scenario.brandPage()), baud_(scenario.baud),
      bootLoader_(scenario.bootLoader), statusWord_(scenario.effectiveStatusWord()) {
    registers_.write(kReleaseRegister, Bytes(scenario.release.begin(), scenario.release.end()));
    registers_.write(kModelRegister, Bytes(scenario.modelCode.begin(), scenario.modelCode.end()));
    // The status word's place depends on both model and release, so it is stored only when the
    // layout knows the two.
    auto model = layout::modelIndex(scenario.modelCode);
    auto release = layout::releaseIndex(scenario.release);
    if (model && release) {
        constexpr int kStatusTable = 16;
        auto word = scenario.effectiveStatusWord();
        registers_.write(*layout::address(kStatusTable, *model, *release), Bytes(word.begin(), word.end()));
    }
    // Created before the memory blocks are handed out, because blocks for bank 254 go to the model
    // if there is one.
    if (scenario.voiceBoard)
        voiceModel_ = std::make_unique<voice::VoiceBoard>(*scenario.voiceBoard);
    // An empty block makes a device known to the bus even when the scenario gives it no contents.
    for (const DeviceAddress& d : scenario.devices)
        deviceContents_.push_back({d.bank, d.page, 0, {}});
    for (const MemoryBlock& block : scenario.memory) {
        if (block.bank == 254 && voiceModel_)
            voiceModel_->setMemory(block.address, block.bytes);
        else if (block.bank == 0 || block.bank == 254 || block.bank == 255)
            panelMemory(block.bank).write(block.address, block.bytes);
        else
            deviceContents_.push_back(block);
    }
    // Comes last, as it loads the bus from the deviceContents_ gathered above.
    setDeviceBus(std::make_shared<PlainDeviceBus>());
}

// Loads the scenario's original contents, not what was written to the previous bus since. The
// running state does carry over, so a bus stopped by command stays stopped.
void Panel::setDeviceBus(std::shared_ptr<DeviceBus> bus) {
    bus_ = std::move(bus);
    for (const MemoryBlock& block : deviceContents_)
        bus_->load(block.bank, block.page, block.address, block.bytes);
    bus_->setBusRunning(commands_.busRunning);
}

// Any bank other than 0 and 254 ends up at the eeprom, so callers check the bank first.
SparseMemory& Panel::panelMemory(int bank) {
    if (bank == 0)
        return registers_;
    return bank == 254 ? voiceBoard_ : eeprom_;
}

Bytes Panel::memory(int bank, std::uint8_t page, std::uint32_t address, std::size_t length) {
    if (bank == 254 && voiceModel_)
        return voiceModel_->memory(address, length);
    if (bank == 0 || bank == 254 || bank == 255)
        return panelMemory(bank).read(address, length);
    return bus_->read(bank, page, address, length).value_or(Bytes{});
}

// Unlike write(), this leaves no entry in writes_ and triggers no command or boot loader handling.
void Panel::setMemory(int bank, std::uint8_t page, std::uint32_t address, const Bytes& data) {
    if (bank == 254 && voiceModel_) {
        voiceModel_->setMemory(address, data);
    } else if (bank == 0 || bank == 254 || bank == 255) {
        panelMemory(bank).write(address, data);
    } else {
        bus_->load(bank, page, address, data);
    }
}

std::optional<Bytes> Panel::handle(const wire::Request& r) {
    switch (r.kind) {
    case wire::Kind::Read:
        return read(r);
    case wire::Kind::Write:
        return write(r);
    case wire::Kind::ExtendedRead:
        return extendedRead(r);
    }
    return std::nullopt;
}

std::optional<FaultKind> Panel::plannedFault(const wire::Request& request) {
    if (request.bank == 254 && voiceModel_)
        return voiceModel_->faultFor(request);
    return std::nullopt;
}

std::optional<Bytes> Panel::read(const wire::Request& r) {
    if (r.bank == 254 && voiceModel_) {
        std::optional<Bytes> data = voiceModel_->read(r.address, r.length);
        return data ? std::optional<Bytes>(withSum(*data)) : std::nullopt;
    }
    if (r.bank == 0 || r.bank == 254 || r.bank == 255)
        return withSum(panelMemory(r.bank).read(r.address, r.length));
    if (r.bank == kEepromQuietBank)
        return withSum(eeprom_.read(eepromAddress(r), r.length));
    std::optional<Bytes> data = bus_->read(r.bank, r.page, r.address, r.length);
    // A device that is absent or returns too little data yields silence rather than a short reply.
    if (!data || data->size() != r.length)
        return std::nullopt;
    return withSum(*data);
}

std::optional<Bytes> Panel::write(const wire::Request& r) {
    // The acknowledge is the sum of the data received, worked out before anything is stored.
    const Bytes ack{sum8(r.data)};
    // Commands, and writes the boot loader does not keep, are acknowledged and logged but reach no
    // memory. runCommand() has side effects and must run only for bank 0, so the bank test stands
    // first.
    if ((r.bank == 0 && runCommand(r.address)) || !bootLoader_.keepsWrite(r.bank, r.address)) {
        writes_.push_back({r.bank, r.page, r.address, r.data});
        return ack;
    }
    if (r.bank == 254 && voiceModel_) {
        if (!voiceModel_->write(r.address, r.data))
            return std::nullopt;
    } else if (r.bank == 0 || r.bank == 254 || r.bank == 255) {
        panelMemory(r.bank).write(r.address, r.data);
    } else if (r.bank == kEepromQuietBank) {
        eeprom_.write(eepromAddress(r), r.data);
    } else if (!bus_->write(r.bank, r.page, r.address, r.data)) {
        // A refused write returns before the log below, so writes_ holds acknowledged writes only.
        return std::nullopt;
    }
    writes_.push_back({r.bank, r.page, r.address, r.data});
    return ack;
}

// Returns true when the address is a command register. The address alone triggers the command; the
// data written plays no part.
bool Panel::runCommand(std::uint32_t address) {
    switch (address) {
    case kStopBusRegister:
        ++commands_.busStops;
        // Kept here besides telling the bus, so that setDeviceBus() can pass the state to a new
        // one.
        commands_.busRunning = false;
        bus_->setBusRunning(false);
        return true;
    case kStartBusRegister:
        ++commands_.busStarts;
        commands_.busRunning = true;
        bus_->setBusRunning(true);
        return true;
    case kUpdateModeRegister:
        bootLoader_.requestUpdateMode();
        return true;
    case kHighSpeedRegister:
        // The acknowledge still leaves at the old rate: the caller takes the
        // rate for pacing before it hands the request in.
        ++commands_.highSpeedSwitches;
        baud_ = kHighSpeedBaud;
        return true;
    default:
        return false;
    }
}

std::optional<Bytes> Panel::extendedRead(const wire::Request& r) {
    // The answer starts with 8 bytes the host discards: the panel echoes the request header there.
    constexpr std::size_t kEchoSize = 8;
    Bytes answer{static_cast<std::uint8_t>(r.command),  r.page,
                 static_cast<std::uint8_t>(r.bank - 1), static_cast<std::uint8_t>(r.address >> 8),
                 static_cast<std::uint8_t>(r.address),  static_cast<std::uint8_t>(r.address >> 16),
                 static_cast<std::uint8_t>(r.length)};
    answer.push_back(sum8(answer));
    // A request shorter than the echo gets only its first bytes: length 5 returns 5 header bytes
    // and their sum, without asking the bus.
    answer.resize(std::min<std::size_t>(r.length, kEchoSize));
    if (r.length > kEchoSize) {
        // The echo counts towards the requested length: for length 20 the bus supplies 12 bytes
        // starting at r.address, and the reply is 8 + 12 bytes plus the sum.
        std::size_t wanted = r.length - kEchoSize;
        std::optional<Bytes> data = bus_->readExtended(r.bank, r.page, r.address, wanted);
        if (!data || data->size() != wanted)
            return std::nullopt;
        answer.insert(answer.end(), data->begin(), data->end());
    }
    return withSum(answer);
}

} // namespace sim
