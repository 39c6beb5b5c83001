#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The kinds of device on the panel's bus and what each one's hardware fixes:
// where it answers, which registers its boot loader listens to and which of
// its memory the loader lets a host write.
namespace sim::bus {

enum class Kind { Reader, Transceiver, Keypad, Expander, Gsm, PowerCard, Siren, Isolator, PowerSupply };

std::optional<Kind> kindByName(std::string_view name);
std::string_view kindName(Kind kind);

// Added to the bank of the brand-relative kinds: brand rows 0, 1 and 2.
inline constexpr std::array<int, 3> kBrandPages{0x00, 0x40, 0x60};

// The bank a kind answers in for a brand row.
int bankOf(Kind kind, int brand);

// Inclusive range of device addresses.
struct AddressRange {
    std::uint32_t first;
    std::uint32_t last;

    std::size_t size() const { return last - first + 1; }
    bool holds(std::uint32_t address, std::size_t length) const {
        return length > 0 && address >= first && address + length - 1 <= last;
    }
};

// The flash ID code families of the loaders.
enum class IdFamily { A, B, C };

// Fixed loader facts of the kinds that take a RAM kernel and then their application.
struct KernelLoaderKind {
    std::uint16_t commandRegister;
    AddressRange kernel;
    IdFamily idFamily;
    bool scrambledImages; // the device stores imageScramble(b) for every application byte b it receives
};

// Nullopt for sirens and isolators, which take blocks through a loader of their own.
std::optional<KernelLoaderKind> kernelLoaderKind(Kind kind);

// Fixed loader facts of sirens and isolators.
struct BlockLoaderKind {
    std::uint16_t statusRegister;
    AddressRange kernel;
    std::uint16_t jumpRegister;
    std::size_t blockSize;
};

std::optional<BlockLoaderKind> blockLoaderKind(Kind kind);

// Registers every kernel-loading device shares.
inline constexpr std::uint16_t kInformationRegister = 0x0406;
inline constexpr std::uint16_t kIdentityBlock = 0xFEC0;
inline constexpr std::uint16_t kTransceiverIdentity = 0xFEB0;
inline constexpr std::uint16_t kTransceiverName = 0xFEBA;
inline constexpr std::uint16_t kKeypadInformation = 0x0456;
inline constexpr std::uint16_t kKeypadMemoryCheck = 0x0C00;
inline constexpr std::uint16_t kPowerCardPresence = 0x0432;
inline constexpr std::uint16_t kAutoexecution = 0x0000;
inline constexpr std::uint16_t kReset = 0x000A;
inline constexpr std::uint16_t kProgrammingRestart = 0x000B;
inline constexpr std::uint32_t kGsmModuleRelease = 12; // extended read address

// Registers of the block loaders (sirens and isolators).
inline constexpr std::uint16_t kLoaderRelease = 0x8080;
inline constexpr std::uint16_t kControlRegister = 0x011D;
inline constexpr std::uint16_t kFirstBlock = 0x8000;
inline constexpr int kBlockCount = 128;
inline constexpr std::uint8_t kControlArm = 0xF8;
inline constexpr std::uint8_t kControlStartLoader = 0x73;
inline constexpr std::uint8_t kControlPrepare = 0x45;
inline constexpr std::uint8_t kStatusIdle = 0x00;
inline constexpr std::uint8_t kStatusLoaderReady = 0x10;
inline constexpr std::uint8_t kStatusBlockAccepted = 0x12;

// Where the seven bytes of the flash ID code sit in an application image.
inline constexpr std::array<std::uint16_t, 7> kIdCodePlaces{0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF,
                                                            0xFFF3, 0xFFF7, 0xFFFB};

} // namespace sim::bus
