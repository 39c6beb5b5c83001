/*
 * Fixed tables that give each device kind its scenario name, its bank and the loader facts its
 * model is built from. The kind decides the model: a kind for which kernelLoaderKind() has a value
 * runs as a KernelLoaderDevice, blockLoaderKind() covers sirens and isolators, and a power supply
 * has neither. No function keeps state.
 */
#include "sim/bus/device_kind.h"

#include <utility>

namespace sim::bus {
namespace {

constexpr std::array<std::pair<Kind, std::string_view>, 9> kNames{{
    {Kind::Reader, "reader"},
    {Kind::Transceiver, "transceiver"},
    {Kind::Keypad, "keypad"},
    {Kind::Expander, "expander"},
    {Kind::Gsm, "gsm"},
    {Kind::PowerCard, "powerCard"},
    {Kind::Siren, "siren"},
    {Kind::Isolator, "isolator"},
    {Kind::PowerSupply, "powerSupply"},
}};

constexpr std::uint16_t kCommonCommandRegister = 0x0404;

} // namespace

std::optional<Kind> kindByName(std::string_view name) {
    for (const auto& [kind, kindText] : kNames)
        if (kindText == name)
            return kind;
    return std::nullopt;
}

// The first two letters also become the first two identity bytes in generatedIdentity(), so
// renaming a kind changes what its devices hold.
std::string_view kindName(Kind kind) {
    for (const auto& [k, kindText] : kNames)
        if (k == kind)
            return kindText;
    return "?";
}

int bankOf(Kind kind, int brand) {
    // The brand is looked up before the kind, so a brand outside 0 to 2 throws std::out_of_range
    // even for kinds with a fixed bank. A keypad of brand 1 answers in 0x40 + 2 = 0x42.
    const int brandPage = kBrandPages.at(static_cast<std::size_t>(brand));
    switch (kind) {
    case Kind::Reader:
    case Kind::Transceiver:
        return brandPage + 1;
    case Kind::Keypad:
        return brandPage + 2;
    case Kind::Expander:
        return brandPage + 3;
    case Kind::Gsm:
        return brandPage + 7;
    case Kind::PowerCard:
    case Kind::PowerSupply:
        return 75;
    case Kind::Siren:
        return 69;
    case Kind::Isolator:
        return 70;
    }
    return 0;
}

std::optional<KernelLoaderKind> kernelLoaderKind(Kind kind) {
    switch (kind) {
    case Kind::Reader:
        return KernelLoaderKind{kCommonCommandRegister, {0x2800, 0x2C19}, IdFamily::A, false};
    case Kind::Transceiver:
        return KernelLoaderKind{kCommonCommandRegister, {0x0400, 0x0A0D}, IdFamily::C, true};
    case Kind::Keypad:
        return KernelLoaderKind{0x0454, {0x0400, 0x0A0D}, IdFamily::B, true};
    case Kind::Expander:
        return KernelLoaderKind{kCommonCommandRegister, {0x2800, 0x2E0D}, IdFamily::A, false};
    case Kind::Gsm:
        return KernelLoaderKind{0x040E, {0x0400, 0x0C01}, IdFamily::B, true};
    case Kind::PowerCard:
        return KernelLoaderKind{kCommonCommandRegister, {0x2400, 0x2A0D}, IdFamily::A, false};
    case Kind::Siren:
    case Kind::Isolator:
    case Kind::PowerSupply:
        break;
    }
    return std::nullopt;
}

std::optional<BlockLoaderKind> blockLoaderKind(Kind kind) {
    switch (kind) {
    case Kind::Siren:
        // Ranges are inclusive, hence the - 1: 546 bytes from 0x0400 end at 0x0621, and size()
        // gives 546 again.
        return BlockLoaderKind{0x00EF, {0x0400, 0x0400 + 546 - 1}, 0x01DC, 128};
    case Kind::Isolator:
        return BlockLoaderKind{0x00FF, {0x01A0, 0x01A0 + 477 - 1}, 0x019E, 64};
    default:
        return std::nullopt;
    }
}

} // namespace sim::bus
