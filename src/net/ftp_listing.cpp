#include "net/ftp_listing.h"

namespace {

bool lineIs(std::string line, const std::string& name) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line == name;
}

} // namespace

bool listingHolds(std::istream& listing, const std::string& name) {
    std::string line;
    while (std::getline(listing, line))
        if (lineIs(line, name))
            return true;
    return false;
}

std::string firstLineOf(std::istream& file) {
    // A device may send a file of any size without a line end: never read more than the limit.
    std::string line;
    char c = 0;
    while (line.size() < descriptionLineLimit && file.get(c) && c != '\n')
        line += c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string quotedLine(const std::string& line) {
    std::string shown = "\"";
    for (char c : line)
        shown += c < 0x20 || c > 0x7E ? '?' : c;
    return shown + "\"";
}
