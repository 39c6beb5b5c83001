#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class LanLink;

// The settings keys of the network boards.
namespace LanSettingsKey {
inline constexpr const char* host = "/ip_features/url";
inline constexpr const char* port = "/ip_features/porta";
inline constexpr const char* userName = "/ip_features/username";
inline constexpr const char* interfaceKind = "/ip_features/nvo_type"; // "1": the newer board
inline constexpr const char* olderBoardAddress[4] = {"/netvora_k/ip_1", "/netvora_k/ip_2", "/netvora_k/ip_3",
                                                     "/netvora_k/ip_4"};
inline constexpr const char* olderBoardPort = "/netvora_k/ip_porta";
} // namespace LanSettingsKey

// At start-up: the board's host, port, user name and interface kind from the
// settings file into the link. The password is never stored: it starts empty.
void loadLanLinkSettings(LanLink& link);

// Writes the interface kind at once ("1" for the newer board, "0" for the
// older) and sets the link's login-needed flag to match.
void saveInterfaceKind(LanLink& link, bool newerBoard);

// Text as the link holds it: the low byte of each character of UTF-8 text.
std::string narrowToLowBytes(std::string_view utf8);
// The number of characters of UTF-8 text.
std::size_t characterCount(std::string_view utf8);
// The decimal value of a field as typed: its leading digits, 0 when none.
int decimalValue(std::string_view text);
