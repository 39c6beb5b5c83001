#pragma once

#include <cstddef>
#include <istream>
#include <string>

// Reading what an FTP device sent: a directory listing (one name a line) and
// the first line of a downloaded description. Lines may end in "\r\n".

// True when one line of the listing is exactly `name`.
bool listingHolds(std::istream& listing, const std::string& name);

// A description line is never longer than this; the rest of the line is not read.
inline constexpr std::size_t descriptionLineLimit = 256;

// The first line, without its line end, cut at descriptionLineLimit bytes.
std::string firstLineOf(std::istream& file);

// The line in double quotes as a status text shows it: bytes outside printable ASCII become '?'.
std::string quotedLine(const std::string& line);
