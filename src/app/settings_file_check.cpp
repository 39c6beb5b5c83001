/*
 * Reads the whole settings file as bytes and reports what in it cannot be used, without changing
 * it. NUL bytes end the check at once; otherwise the encoding is judged over the full text, then
 * each line is tested on its own. A file that cannot be opened gives the default, clean result.
 */
#include "app/settings_file_check.h"

#include "app/utf8.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace {

std::string_view trimmed(std::string_view line) {
    // The carriage return counts as blank because getline leaves it at the end of lines that close
    // with CR LF.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// The forms the settings file is made of; a group may carry a comment after it.
bool isUnderstood(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() == '#' || line.front() == ';')
        return true;
    if (line.front() == '[') {
        const auto close = line.find(']');
        // The bracket's position must exceed 1, so "[]" is refused and "[a]" passes; "[a]x" fails
        // on what follows the bracket.
        return close != std::string_view::npos && close > 1 &&
               (close + 1 == line.size() || line[close + 1] == '#' || line[close + 1] == ';' ||
                line[close + 1] == ' ' || line[close + 1] == '\t');
    }
    const auto equals = line.find('=');
    return equals != std::string_view::npos && !trimmed(line.substr(0, equals)).empty();
}

} // namespace

SettingsFileCheck checkSettingsFile(const std::string& path) {
    SettingsFileCheck check;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return check;
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    if (text.find('\0') != std::string::npos) {
        check.readable = false;
        return check;
    }
    check.utf8 = isValidUtf8(text);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (isUnderstood(line))
            continue;
        if (check.ignoredLines++ == 0)
            check.firstIgnoredLine = number;
    }
    return check;
}
