#pragma once

#include <string>

// What a procedure is about to talk to: a serial device (its path), a
// network host (its name or address), or nothing that could be reached.
struct LinkTarget {
    enum class Kind { Nothing, SerialDevice, NetworkHost };

    Kind kind = Kind::Nothing;
    std::string name;
};
