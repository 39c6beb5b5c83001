#pragma once

#include "app/settings_file_check.h"

#include <string>
#include <vector>

// Texts the program shows that the catalogue does not hold, in the current
// language (Italian, English, Hungarian).
namespace ProgramText {

// The closing log line of a siren or isolator update in which some units
// were not updated: their numbers, in the order visited.
std::string sirensNotUpdatedLine(const std::vector<int>& numbers);
std::string isolatorsNotUpdatedLine(const std::vector<int>& numbers);

// The high-speed switch commanded 115200 baud but the panel did not answer at it.
std::string highSpeedNotTaken();

// Refusal to send generated placeholder firmware to something that is not the simulator.
std::string placeholderFirmwareRefused();

// Why a port or an address could not be used, for the box of a failed open.
// A COM number outside 1 to 255.
std::string comNumberOutOfRange(int comNumber);
// A COM number the settings file and the default table map to no device.
std::string comNumberNotMapped(int comNumber);
// A COM number mapped to something that is no serial port (a file, a directory, /dev/null).
std::string notASerialPort(const std::string& devicePath);
// The device exists but this user may not open it; the group that owns it.
std::string serialPortNotPermitted(const std::string& devicePath, const std::string& group);
// Another program holds the device.
std::string serialPortBusy(const std::string& devicePath);
// A TCP port outside 1 to 65535.
std::string tcpPortOutOfRange(long port);
// A host name that does not resolve; the resolver's words may follow.
std::string unknownHost(const std::string& host);

// The start-up's note on a settings file that is not all it should be, one
// log line; empty when the check found nothing.
std::string settingsFileNote(const std::string& path, const SettingsFileCheck& check);
// The support trace's file could not be opened (`reason`: the file and the
// system's words); the program works on without trace. A line of the log.
std::string supportTraceNotOpened(const std::string& reason);

// Appended to the window title of a build that carries placeholder firmware.
std::string demoBuildMark();

} // namespace ProgramText
