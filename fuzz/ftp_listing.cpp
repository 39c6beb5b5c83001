// A directory listing from an FTP device, searched for the names the upgrade
// looks for: the board's hardware markers in "/etc", the markers in "/tmp".
#include "net/ftp_listing.h"
#include "net/ftp_device_profile.h"

#include <sstream>
#include <vector>

namespace {

std::vector<std::string> namesLookedFor() {
    std::vector<std::string> names;
    for (const FtpDeviceProfile* device : {&netvoraRProfile, &arveloProfile}) {
        for (const char* marker : {device->unpackedMarker, device->doneMarker})
            if (marker)
                names.emplace_back(marker);
        for (int i = 0; i < device->packageCount; ++i)
            names.emplace_back(device->packages[i].hardwareMarker);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> names = namesLookedFor();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : names) {
        std::istringstream listing(text);
        listingHolds(listing, name);
    }
    return 0;
}
