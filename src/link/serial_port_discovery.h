#pragma once

#include "link/com_port_map.h"

#include <string>
#include <vector>

// A serial device of this machine as an installer needs to know it: which
// cable it is, which COM number reaches it, and whether this user may open it.
struct SerialDeviceInfo {
    std::string devicePath; // "/dev/ttyUSB0"
    std::string stableName; // "/dev/serial/by-id/usb-...", survives replugging; empty when none
    std::string vendorId;   // USB identity, empty for on-board ports
    std::string productId;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::vector<int> comNumbers; // the COM numbers the current mapping gives it
    bool accessible = false;
    std::string remedy; // why this user cannot open it and what to do; empty when accessible
};

// Where the device and kernel trees are; tests point them at a directory of their own.
struct SerialDiscoveryRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
};

// Every serial device present (USB and modem-class adapters, on-board ports
// that have hardware behind them, and whatever the mapping names and exists),
// with the COM numbers `map` gives it. Opens nothing.
std::vector<SerialDeviceInfo> discoverSerialDevices(const ComPortMap& map,
                                                    const SerialDiscoveryRoots& roots = {});

// One block of lines per device, for the command line.
std::string describeSerialDevices(const std::vector<SerialDeviceInfo>& devices);
