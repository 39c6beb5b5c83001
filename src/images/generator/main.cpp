// Writes the placeholder contents of embedded items into a directory.
// Usage: vesta_image_generator <output directory> <name>=<length>...
// Each named item is generated and written as <output directory>/<name>; a
// name the generator does not know or a length that differs fails the build.
#include "generator/generated_item.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <string>

namespace {

// Collects the items of all groups by name without generating contents. emplace keeps the first
// item of a name, so a duplicate in a later group is ignored.
std::map<std::string, generator::GeneratedItem> knownItems() {
    std::map<std::string, generator::GeneratedItem> items;
    for (auto group : {generator::panelItems, generator::busDeviceItems, generator::otherDeviceItems,
                       generator::voiceItems, generator::packageItems, generator::documentItems}) {
        for (generator::GeneratedItem& item : group())
            items.emplace(item.name, std::move(item));
    }
    return items;
}

// Replaces an existing file but creates no directories. A failed open leaves the stream in a
// failed state, in which the write does nothing, so the test at the end covers the open as well.
bool writeFile(const std::string& path, const generator::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

// Returns 2 for missing arguments and 1 for a failure. Items are handled in order and the first
// failure stops the run, leaving the files written before it in place.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output directory> <name>=<length>...\n", argv[0]);
        return 2;
    }
    try {
        const std::string directory = argv[1];
        const auto items = knownItems();
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            // "OrbixStrings=36776" splits at 12 into the name and the length. Without '=', find
            // gives npos and substr takes the whole argument, so the lookup is harmless and the
            // test below rejects it.
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const auto item = items.find(name);
            if (equals == std::string::npos || item == items.end()) {
                std::fprintf(stderr, "unknown item '%s'\n", argument.c_str());
                return 1;
            }
            // stoul throws when no number follows the '='; the handler below turns that, like a
            // builder's logic_error, into a message and exit code 1.
            const unsigned long expected = std::stoul(argument.substr(equals + 1));
            const generator::Bytes bytes = item->second.make();
            if (bytes.size() != expected) {
                std::fprintf(stderr, "item %s: generated %zu bytes, expected %lu\n", name.c_str(),
                             bytes.size(), expected);
                return 1;
            }
            if (!writeFile(directory + "/" + name, bytes)) {
                std::fprintf(stderr, "cannot write %s/%s\n", directory.c_str(), name.c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generator: %s\n", error.what());
        return 1;
    }
    return 0;
}
