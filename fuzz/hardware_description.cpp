// The touch-screen keypad's hardware description "HW_ARVELO": its first line
// picks the package, or is quoted in the status text.
#include "net/ftp_device_profile.h"
#include "net/ftp_listing.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    const std::string line = firstLineOf(file);
    if (line.size() > descriptionLineLimit)
        __builtin_trap();
    for (int i = 0; i < arveloProfile.packageCount; ++i)
        if (line == arveloProfile.packages[i].hardwareMarker)
            return 0;
    quotedLine(line);
    return 0;
}
