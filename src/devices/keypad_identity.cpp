/*
 * Sorts a keypad by the bytes it was read with: the kind bits choose the model and whether a
 * memory check is needed, and the identity block tells the boot loader and the image pair. The
 * functions keep no state and check lengths before they read, so a short block gives a plain
 * default rather than an error.
 */
#include "devices/keypad_identity.h"

#include <string_view>

namespace {

bool bytesAre(std::span<const std::uint8_t> bytes, std::size_t from,
              std::initializer_list<std::uint8_t> expected) {
    if (bytes.size() < from + expected.size())
        return false;
    std::size_t i = from;
    for (std::uint8_t value : expected)
        if (bytes[i++] != value)
            return false;
    return true;
}

bool textIs(std::span<const std::uint8_t> bytes, std::size_t from, std::string_view expected) {
    if (bytes.size() < from + expected.size())
        return false;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, expected.size()) == expected;
}

} // namespace

std::uint8_t keypadKind(std::span<const std::uint8_t> information) {
    // Bits 3 to 5 stay in place: 0x5B gives 0x18, which keypadModel does not update. A short block
    // gives 0, its default case.
    return information.size() > 3 ? information[3] & 0x38 : 0;
}

KeypadModel keypadModel(std::uint8_t kind, bool firstSweep) {
    switch (kind) {
    case 0x10:
        return KeypadModel::Brisko;
    case 0x08:
        return KeypadModel::Quillo;
    case 0x18:
    case 0x20:
        return KeypadModel::NotUpdated;
    default:
        return firstSweep ? KeypadModel::TolmKb : KeypadModel::TolmKa;
    }
}

bool needsMemoryCheck(KeypadModel model) {
    return model == KeypadModel::Quillo || model == KeypadModel::TolmKa;
}

bool keypadHasNewBoot(std::span<const std::uint8_t> identity, std::uint8_t kind) {
    if (bytesAre(identity, 22, {0x55, 0xAA}) || bytesAre(identity, 22, {0x00, 0x00, 0xFF, 0xFF}))
        return true;
    // Exactly one release text per kind counts as new, not a range.
    const std::string_view newBootRelease = kind == 0x10 ? "1.03" : kind == 0x08 ? "1.04" : "1.11";
    return textIs(identity, 18, newBootRelease);
}

bool usesAlternateTolmKbImages(std::span<const std::uint8_t> identity) {
    return bytesAre(identity, 24, {0xA5, 0xA5});
}
