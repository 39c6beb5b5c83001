#pragma once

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

// The support trace's file could not be opened (`reason`: the file and the
// system's words); the program works on without trace. A line of the log.
std::string supportTraceNotOpened(const std::string& reason);

// Appended to the window title of a build that carries placeholder firmware.
std::string demoBuildMark();

} // namespace ProgramText
