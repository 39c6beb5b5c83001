#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The build-time generator of placeholder contents: each item is a function
// that returns its bytes, deterministic from the item's name alone.
namespace generator {

using Bytes = std::vector<std::uint8_t>;

struct GeneratedItem {
    std::string name;
    std::function<Bytes()> make;
};

std::vector<GeneratedItem> panelItems();
std::vector<GeneratedItem> busDeviceItems();
std::vector<GeneratedItem> otherDeviceItems();
std::vector<GeneratedItem> voiceItems();
std::vector<GeneratedItem> packageItems();
std::vector<GeneratedItem> documentItems();

} // namespace generator
