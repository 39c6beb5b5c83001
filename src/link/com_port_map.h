#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// COM numbers go from 1 to this.
inline constexpr int highestComNumber = 255;

// The Windows device name of COM port n: "com%d" for 1 to 9, "\\.\com%d" from 10.
std::string windowsDeviceName(int comNumber);

// The device path of a COM number when the settings file maps nothing:
// COM1-4 -> /dev/ttyS0-3 (on-board ports), COM5-12 -> /dev/ttyUSB0-7 (USB
// adapters), COM13-20 -> /dev/ttyACM0-7 (USB modem-class adapters); none beyond.
std::optional<std::string> defaultDevicePath(int comNumber);

// Which device a COM number names. Explicit entries (settings keys
// /serial/com<N>) win; the default mapping fills the rest unless switched off
// (/serial/defaults = 0), in which case only explicit numbers exist. An
// explicit entry with an empty path hides that number.
class ComPortMap {
  public:
    ComPortMap(std::map<int, std::string> explicitPaths, bool useDefaults);

    // The map the settings file describes (application "accessi", group "serial").
    static ComPortMap fromSettings();

    std::optional<std::string> devicePath(int comNumber) const;
    // Every COM number that names a device, in ascending order.
    std::vector<int> comNumbers() const;

  private:
    std::map<int, std::string> explicitPaths_;
    bool useDefaults_;
};
