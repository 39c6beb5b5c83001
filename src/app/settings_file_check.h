#pragma once

#include <string>

// What a hand-edited or damaged settings file holds that the program cannot
// use. The file itself is never changed by the check.
struct SettingsFileCheck {
    // False when the file holds NUL bytes (binary, damaged): the platform's
    // text reading stops there and a write would cut the file off, so such
    // a file is never written.
    bool readable = true;
    // Lines that are neither blank, a comment, a [group] nor key=value: they
    // are ignored (and kept when the file is written). 1-based; 0 when none.
    int firstIgnoredLine = 0;
    int ignoredLines = 0;
    // False when the file is no well-formed UTF-8: it is read, and written
    // back, as Latin-1, as older editions wrote it.
    bool utf8 = true;

    bool clean() const { return readable && ignoredLines == 0; }
};

// Checks the file at path; a missing file is clean.
SettingsFileCheck checkSettingsFile(const std::string& path);
