#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The "Debug" page's host list and its place in the settings file
// (/ip_address/Count, /ip_address/IP_0 ...).
namespace DebugHosts {

inline constexpr const char* builtInHost = "192.168.1.77";
// The list holds at most this many entries once a host has been confirmed.
inline constexpr std::size_t maxHosts = 20;

// The list after the user confirmed `host`: the oldest entries give way
// until there is room, and the host is appended, even when already listed.
std::vector<std::string> afterConfirming(std::vector<std::string> hosts, const std::string& host);

// Writes the list as the settings file's host list.
void save(const std::vector<std::string>& hosts);

} // namespace DebugHosts
