/*
 * Builds the bytes a device model's memory holds before a host touches it. placeFactoryContents()
 * picks the registers for the kind and writes them into the given memory. The identity block is
 * assembled piece by piece with place(), and the configured identity is laid over it last. A
 * release the scenario leaves empty gets a fallback that depends on the kind.
 */
#include "sim/bus/factory_contents.h"

#include <string>

namespace sim::bus {
namespace {

// Sixteen bytes of serial and calibration data, different for every device
// and not all printable, so that a host that loses or mangles them shows.
Bytes generatedIdentity(const DeviceConfig& c) {
    // Two letters of the kind name, bank, page, then twelve computed bytes that step by 53 modulo
    // 256. A keypad at bank 0x42, page 0 gets 'k', 'e', 0x42, 0x00, 0x7E, 0xB3 and so on.
    const std::string tag(kindName(c.kind).substr(0, 2));
    Bytes id(tag.begin(), tag.end());
    id.push_back(static_cast<std::uint8_t>(c.bank));
    id.push_back(c.page);
    for (unsigned i = 0; id.size() < 16; ++i)
        id.push_back(static_cast<std::uint8_t>(c.bank * 31u + c.page * 7u + i * 53u + 0x80u));
    return id;
}

Bytes releaseText(const DeviceConfig& c, const char* fallback) {
    std::string release = c.release.empty() ? fallback : c.release;
    // Exactly four bytes, since a boot signature may follow at a fixed offset: "1.5" gains a zero
    // byte and longer texts are cut.
    release.resize(4, '\0');
    return Bytes(release.begin(), release.end());
}

Bytes littleEndian16(int value) {
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF)};
}

Bytes signature(const DeviceConfig& c, Bytes newBoot, Bytes oldBoot) {
    if (c.bootSignature)
        return *c.bootSignature;
    return c.boot == Boot::New ? newBoot : oldBoot;
}

void place(Bytes& block, std::size_t at, const Bytes& bytes) {
    // The block grows but never shrinks, and a gap before the new bytes is filled with 0xFF.
    if (block.size() < at + bytes.size())
        block.resize(at + bytes.size(), 0xFF);
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
}

// The identity block from its first address: 16 identity bytes, then what the kind keeps after them.
Bytes identityBlock(const DeviceConfig& c) {
    Bytes block = generatedIdentity(c);
    switch (c.kind) {
    case Kind::Reader:
        place(block, 16, releaseText(c, "1.00"));
        place(block, 20, signature(c, {0xA5, 0xA5}, {0xFF, 0xFF}));
        break;
    case Kind::Keypad: {
        place(block, 16, {0x00, 0x00});
        place(block, 18, releaseText(c, "2.00"));
        place(block, 22, signature(c, {0x55, 0xAA, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}));
        // Overwrites the last two of the four signature bytes, so the default signature of a new
        // boot loader becomes 55 AA A5 A5.
        if (c.alternatePair)
            place(block, 24, {0xA5, 0xA5});
        break;
    }
    case Kind::Gsm:
        place(block, 16, littleEndian16(c.calibration));
        place(block, 18, releaseText(c, "3.00"));
        place(block, 22, littleEndian16(c.kernelB ? 1 : 0));
        place(block, 24, signature(c, littleEndian16(1), littleEndian16(0)));
        break;
    case Kind::Transceiver: {
        // The name starts at 0xFEBA, ten bytes after 0xFEB0, so only ten generated identity bytes
        // are kept.
        block.resize(10);
        std::string name = c.name;
        name.resize(16, ' ');
        place(block, 10, Bytes(name.begin(), name.end()));
        break;
    }
    case Kind::Expander:
    case Kind::PowerCard:
        place(block, 16, releaseText(c, "1.00"));
        break;
    case Kind::Siren:
    case Kind::Isolator:
    case Kind::PowerSupply:
        break;
    }
    // Comes last so that configured bytes win over generated ones; an empty identity changes
    // nothing.
    place(block, 0, c.identity);
    return block;
}

Bytes informationBlock(const DeviceConfig& c) {
    switch (c.kind) {
    case Kind::Transceiver:
        return {0x01, 0x00, 0x80, 0x00};
    case Kind::Expander: {
        Bytes info(12, 0x00);
        info[0] = 0x03;
        if (c.unrecognised)
            info[1] |= 0x40;
        if (c.radio)
            info[7] |= 0x20;
        return info;
    }
    default:
        return {0x01, 0x00, 0x00, 0x00};
    }
}

} // namespace

bool isCurrentGsmHardware(const DeviceConfig& config) {
    const std::string release = config.release.empty() ? "3.00" : config.release;
    // With position 0, rfind can match at the start only, so "12.0" is not taken for "2.".
    return release.rfind("2.", 0) == 0 || release.rfind("3.", 0) == 0;
}

void placeFactoryContents(SparseMemory& memory, const DeviceConfig& c) {
    switch (c.kind) {
    case Kind::Siren:
    case Kind::Isolator:
        // Sirens and isolators get this register alone, with no information or identity block.
        memory.write(kLoaderRelease, {c.loaderRelease, 0x00});
        return;
    case Kind::Keypad: {
        Bytes info(11, 0x00);
        info[3] = c.keypadKind;
        memory.write(kKeypadInformation, info);
        break;
    }
    case Kind::PowerCard:
        memory.write(kPowerCardPresence, {0x01, 0x00});
        [[fallthrough]];
    default:
        memory.write(kInformationRegister, informationBlock(c));
        break;
    }
    memory.write(c.kind == Kind::Transceiver ? kTransceiverIdentity : kIdentityBlock, identityBlock(c));
}

} // namespace sim::bus
