#pragma once

#include "sim/bytes.h"
#include "sim/scenario_error.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// Reading scenario values; every failure throws ScenarioError naming where and why.
namespace sim::scenario_json {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& why);

// Refuses anything but an object whose keys are all listed.
void allowOnly(const json& object, const std::string& where, std::initializer_list<std::string_view> keys);

// Decimal, or hexadecimal with a leading 0x; from a JSON number or string.
long long number(const json& value, const std::string& where, long long min, long long max);

bool flag(const json& value, const std::string& where);

std::string text(const json& value, const std::string& where);

// A hexadecimal byte string, or {"ascii": "text"}.
Bytes bytesOf(const json& value, const std::string& where);

// The whole file; ScenarioError when it cannot be read.
std::string fileContent(const std::string& path);

// Parses a file with `parse` (text -> configuration), naming the file in any failure.
template <class Parse> auto parseFile(const std::string& path, Parse&& parse) {
    const std::string content = fileContent(path);
    try {
        return std::forward<Parse>(parse)(content);
    } catch (const ScenarioError& e) {
        throw ScenarioError(path + ": " + e.what());
    }
}

} // namespace sim::scenario_json
