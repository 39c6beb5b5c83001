/*
 * Builds the list of serial devices and turns it into text for the command line. Candidates come
 * from a scan of the device directory and then from the COM mapping, so one device can turn up
 * under several paths; discovery compares resolved paths and keeps the first. A kept device then
 * gets its stable name, USB identity, COM numbers and access result. The text step works from
 * these finished records alone.
 */
#include "link/serial_port_discovery.h"

#include "link/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Kernel names of serial devices worth listing.
constexpr const char* devicePrefixes[] = {"ttyUSB", "ttyACM", "ttyS", "ttyAMA", "rfcomm"};

// The prefix counts only at the very start, since rfind with position 0 can match nowhere else:
// "ttyUSB0" passes as "ttyUSB" and not as "ttyS".
bool isSerialDeviceName(const std::string& name) {
    return std::any_of(std::begin(devicePrefixes), std::end(devicePrefixes),
                       [&](const char* prefix) { return name.rfind(prefix, 0) == 0; });
}

// A file that is missing or cannot be read gives an empty string, which is how an absent USB
// attribute becomes an empty field.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Two paths to one device compare equal once their links are resolved. A path that cannot be
// resolved comes back as it is, so it can still match itself.
std::string canonical(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? path : resolved.string();
}

// An on-board port whose UART type is 0 has no hardware behind it.
bool hasHardware(const std::string& name, const SerialDiscoveryRoots& roots) {
    if (name.rfind("ttyS", 0) != 0)
        return true;
    const fs::path type = fs::path(roots.sys) / "class/tty" / name / "type";
    // A ttyS port without a type file is left out as well.
    return fs::exists(type) && firstLine(type) != "0";
}

// The USB device's attributes sit a few levels above the tty's device node.
void readUsbIdentity(SerialDeviceInfo& device, const std::string& name, const SerialDiscoveryRoots& roots) {
    std::error_code error;
    fs::path node = fs::canonical(fs::path(roots.sys) / "class/tty" / name / "device", error);
    // Climbs through at most four directories, the device node included, and stops at the first
    // with idVendor: from a/b/c/d it looks in d, c, b and a. If the node cannot be resolved or no
    // idVendor is in reach, the USB fields stay empty.
    for (int level = 0; !error && level < 4 && !node.empty(); ++level, node = node.parent_path()) {
        if (!fs::exists(node / "idVendor"))
            continue;
        device.vendorId = firstLine(node / "idVendor");
        device.productId = firstLine(node / "idProduct");
        device.manufacturer = firstLine(node / "manufacturer");
        device.product = firstLine(node / "product");
        device.serialNumber = firstLine(node / "serial");
        return;
    }
}

void checkAccess(SerialDeviceInfo& device) {
    if (::access(device.devicePath.c_str(), R_OK | W_OK) == 0) {
        device.accessible = true;
        return;
    }
    // Saved at once, because the string work below may change errno.
    const int osError = errno;
    if (osError == EACCES || osError == EPERM)
        device.remedy = serialOpenFailureText(SerialStatus::PermissionDenied, device.devicePath, "");
    else
        device.remedy = device.devicePath + ": " + std::strerror(osError);
}

std::vector<std::string> candidatePaths(const ComPortMap& map, const SerialDiscoveryRoots& roots) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(roots.dev, error)) {
        const std::string name = entry.path().filename().string();
        if (isSerialDeviceName(name) && hasHardware(name, roots))
            paths.push_back(entry.path().string());
    }
    // Mapped paths skip the name and hardware tests, so a device with an unlisted name is still
    // found when the mapping names it.
    for (int com : map.comNumbers()) {
        const std::string path = *map.devicePath(com);
        if (fs::exists(path) && !fs::is_directory(path))
            paths.push_back(path);
    }
    return paths;
}

} // namespace

std::vector<SerialDeviceInfo> discoverSerialDevices(const ComPortMap& map,
                                                    const SerialDiscoveryRoots& roots) {
    // Stable names by the device they lead to.
    std::vector<std::pair<std::string, std::string>> stableNames;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(roots.dev) / "serial/by-id", error))
        stableNames.emplace_back(canonical(entry.path().string()), entry.path().string());

    std::vector<SerialDeviceInfo> devices;
    for (const std::string& path : candidatePaths(map, roots)) {
        const std::string resolved = canonical(path);
        // Scanned paths come first in the list, so a mapped link to a device already found adds no
        // second record.
        const bool known = std::any_of(devices.begin(), devices.end(), [&](const SerialDeviceInfo& d) {
            return canonical(d.devicePath) == resolved;
        });
        if (known)
            continue;
        SerialDeviceInfo device;
        device.devicePath = path;
        // There is no early exit: if several stable names lead to the device, the last one read
        // stays.
        for (const auto& [target, name] : stableNames)
            if (target == resolved)
                device.stableName = name;
        readUsbIdentity(device, fs::path(path).filename().string(), roots);
        for (int com : map.comNumbers())
            if (canonical(*map.devicePath(com)) == resolved)
                device.comNumbers.push_back(com);
        checkAccess(device);
        devices.push_back(std::move(device));
    }
    // The order is by characters, not by number: /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::sort(devices.begin(), devices.end(), [](const SerialDeviceInfo& a, const SerialDeviceInfo& b) {
        return a.devicePath < b.devicePath;
    });
    return devices;
}

std::string describeSerialDevices(const std::vector<SerialDeviceInfo>& devices) {
    if (devices.empty())
        return "No serial device found.\n";
    std::string text;
    for (const SerialDeviceInfo& device : devices) {
        text += device.devicePath;
        if (device.comNumbers.empty()) {
            text += "  (no COM number: map one with com<N>=" +
                    (device.stableName.empty() ? device.devicePath : device.stableName) +
                    " in the [serial] group of the settings file)";
        } else {
            text += "  COM";
            // The first number follows the "COM" already written and later ones bring their own: 3
            // and 5 give "COM3, COM5".
            for (std::size_t i = 0; i < device.comNumbers.size(); ++i)
                text += (i ? ", COM" : "") + std::to_string(device.comNumbers[i]);
        }
        text += "\n";
        if (!device.stableName.empty())
            text += "    stable name: " + device.stableName + "\n";
        if (!device.vendorId.empty()) {
            text += "    USB " + device.vendorId + ":" + device.productId;
            for (const std::string* part : {&device.manufacturer, &device.product})
                if (!part->empty())
                    text += " " + *part;
            if (!device.serialNumber.empty())
                text += ", serial number " + device.serialNumber;
            text += "\n";
        }
        text += device.accessible ? "    you may open it\n" : "    cannot be opened: " + device.remedy + "\n";
    }
    return text;
}
