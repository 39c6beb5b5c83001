/*
 * Turns a COM number into a device path by asking the explicit entries first and the built-in
 * ranges second. fromSettings fills the explicit entries once, so later changes to the settings do
 * not reach an existing map. comNumbers puts each number to devicePath, so the list and the single
 * lookup agree.
 */
#include "link/com_port_map.h"

#include "app/settings.h"

#include <utility>

std::string windowsDeviceName(int comNumber) {
    const std::string name = "com" + std::to_string(comNumber);
    return comNumber <= 9 ? name : "\\\\.\\" + name;
}

namespace {

struct DefaultRange {
    int firstCom;
    int count;
    const char* devicePrefix;
};

constexpr DefaultRange defaultRanges[] = {
    {1, 4, "/dev/ttyS"},    // on-board ports
    {5, 8, "/dev/ttyUSB"},  // USB serial adapters
    {13, 8, "/dev/ttyACM"}, // USB modem-class adapters
};

} // namespace

std::optional<std::string> defaultDevicePath(int comNumber) {
    // COM7 falls in the second range: 7 - 5 = 2 gives /dev/ttyUSB2.
    for (const DefaultRange& range : defaultRanges)
        if (comNumber >= range.firstCom && comNumber < range.firstCom + range.count)
            return range.devicePrefix + std::to_string(comNumber - range.firstCom);
    return std::nullopt;
}

ComPortMap::ComPortMap(std::map<int, std::string> explicitPaths, bool useDefaults)
    : explicitPaths_(std::move(explicitPaths)), useDefaults_(useDefaults) {}

ComPortMap ComPortMap::fromSettings() {
    const Settings settings(Settings::mainWindowApp);
    std::map<int, std::string> paths;
    for (int com = 1; com <= highestComNumber; ++com) {
        const std::string key = "/serial/com" + std::to_string(com);
        // An empty value is stored too, as it hides the number; only a missing key leaves the
        // number to the defaults.
        if (settings.hasKey(key))
            paths[com] = settings.readText(key);
    }
    return ComPortMap(std::move(paths), settings.readInt("/serial/defaults", 1) != 0);
}

std::optional<std::string> ComPortMap::devicePath(int comNumber) const {
    // An entry found here ends the lookup even when empty, so the default ranges cannot bring a
    // hidden number back.
    if (const auto found = explicitPaths_.find(comNumber); found != explicitPaths_.end())
        return found->second.empty() ? std::nullopt : std::optional<std::string>(found->second);
    return useDefaults_ ? defaultDevicePath(comNumber) : std::nullopt;
}

std::vector<int> ComPortMap::comNumbers() const {
    std::vector<int> numbers;
    for (int com = 1; com <= highestComNumber; ++com)
        if (devicePath(com))
            numbers.push_back(com);
    return numbers;
}
