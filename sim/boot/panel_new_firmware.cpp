#include "sim/panel.h"

#include "sim/panel_layout.h"
#include "src/images/device_secrets.h"

#include <string>
#include <string_view>

namespace sim {
namespace {

constexpr std::string_view kNewRelease = "5.1";
constexpr std::uint32_t kIdentityBlock = 0xFEA0;
constexpr std::size_t kIdentityLength = 54;
constexpr int kStatusTable = 16;

} // namespace

// The flashed application runs: it reports release 5.1 and takes its
// identity block from the flash, descrambled as the panel stores its image.
void Panel::startNewFirmware() {
    registers_.write(kReleaseRegister, Bytes(kNewRelease.begin(), kNewRelease.end()));
    Bytes identity = bootLoader_.flash(kIdentityBlock, kIdentityLength);
    for (std::uint8_t& byte : identity)
        byte = device_secrets::imageScramble(byte);
    registers_.write(kIdentityBlock, identity);
    const Bytes modelCode = registers_.read(kModelRegister, 5);
    const auto model = layout::modelIndex(std::string(modelCode.begin(), modelCode.end()));
    const auto release = layout::releaseIndex(kNewRelease);
    if (model && release)
        registers_.write(*layout::address(kStatusTable, *model, *release),
                         Bytes(statusWord_.begin(), statusWord_.end()));
}

} // namespace sim
