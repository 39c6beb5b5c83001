/*
 * Answers questions about a connected panel by reading its registers. The calls build on each
 * other: status asks layoutAddress for the place of the status word, and layoutAddress runs
 * identify to choose the table column. One status call therefore costs three block reads, and a
 * failure in identify surfaces as noLayoutAddress and then as 2.
 */
#include "panel/panel_info.h"

#include "link/frame_codec.h"

#include <array>

namespace {

bool bitSet(std::uint8_t byte, int bit) {
    return (byte >> bit) & 1;
}

} // namespace

// The output arguments are written only on success; after a 1 they still hold the caller's values.
int PanelInfo::identify(int& modelIndex, int& releaseIndex) {
    modelCode_.clear();
    release_.clear();
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    if (link_.readBlock(code.data(), PanelRegister::modelCode, code.size(), registerBank, 0) != 0)
        return 1;
    modelCode_.assign(code.begin(), code.end());
    std::array<std::uint8_t, PanelRegister::releaseLength> release{};
    if (link_.readBlock(release.data(), PanelRegister::release, release.size(), registerBank, 0) != 0)
        return 1;
    release_.assign(release.begin(), release.end());

    const std::optional<int> model = modelIndexOf(modelCode_);
    if (!model)
        return 1;
    const std::optional<PanelRelease> known = releaseOf(release_);
    if (!known)
        return 1;
    // The flag is only set here: identifying an older panel does not clear it.
    if (known->releaseFlag)
        link_.setReleaseFlag();
    modelIndex = *model;
    releaseIndex = known->index;
    return 0;
}

std::uint16_t PanelInfo::layoutAddress(int table) {
    int model = 0;
    int release = 0;
    if (identify(model, release) != 0)
        return noLayoutAddress;
    return layoutEntry(table, model, release);
}

int PanelInfo::status(int test) {
    const std::uint16_t address = layoutAddress(LayoutTable::statusWord);
    if (address == noLayoutAddress)
        return 2;
    std::array<std::uint8_t, 2> word{};
    if (link_.readBlock(word.data(), address, word.size(), registerBank, 0) != 0)
        return 2;
    // Two tests are inverted, since a clear bit means yes for them. With word[1] = 0x88 the first
    // three tests give 0; with 0x00 the first gives 0 and the next two give 1.
    switch (test) {
    case StatusTest::programmingMode:
        return bitSet(word[1], 6) ? 1 : 0;
    case StatusTest::partitionArmed:
        return bitSet(word[1], 3) ? 0 : 1;
    case StatusTest::byte1Bit7Clear:
        return bitSet(word[1], 7) ? 0 : 1;
    case StatusTest::byte0Bit3Set:
        return bitSet(word[0], 3) ? 1 : 0;
    // An unknown test number looks like a plain 0, not like the error value 2.
    default:
        return 0;
    }
}
