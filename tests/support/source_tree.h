#pragma once

#include <filesystem>
#include <string>

// A file of the source tree (for example "sim/scenarios/demo.json"), found
// through the directory the build was configured from: __FILE__ is not
// reliable, a compiler cache may make it relative.
inline std::filesystem::path sourceTreeFile(const std::string& relative) {
    return std::filesystem::path(VESTA_SOURCE_DIR) / relative;
}
