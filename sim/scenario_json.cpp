/*
 * Turns JSON values into checked C++ values for the scenario readers. Each helper receives the
 * value's path as text and either returns the converted value or ends in a ScenarioError carrying
 * that path, so callers chain them without testing results. Nothing is kept between calls.
 */
#include "sim/scenario_json.h"

#include "sim/scenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sim::scenario_json {

void fail(const std::string& where, const std::string& why) {
    throw ScenarioError(where + ": " + why);
}

// An empty object passes, so callers test for required keys themselves.
void allowOnly(const json& object, const std::string& where, std::initializer_list<std::string_view> keys) {
    if (!object.is_object())
        fail(where, "must be an object");
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            fail(where, "unknown key \"" + key + "\"");
}

long long number(const json& value, const std::string& where, long long min, long long max) {
    long long n = 0;
    if (value.is_number_integer()) {
        n = value.get<long long>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t used = 0;
        try {
            // Base 0 takes the base from the prefix: "0x10" gives 16, "10" gives 10 and "010",
            // read as octal, gives 8.
            n = std::stoll(text, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        // "12ab" stops with used at 2 of 4 characters and is refused. Empty text needs its own
        // test, since used is then 0 and equals the size.
        if (text.empty() || used != text.size())
            fail(where, "\"" + text + "\" is not a number");
    } else {
        fail(where, "must be a number");
    }
    if (n < min || n > max)
        fail(where,
             std::to_string(n) + " is out of range " + std::to_string(min) + ".." + std::to_string(max));
    return n;
}

bool flag(const json& value, const std::string& where) {
    if (!value.is_boolean())
        fail(where, "must be true or false");
    return value.get<bool>();
}

std::string text(const json& value, const std::string& where) {
    if (!value.is_string())
        fail(where, "must be a string");
    return value.get<std::string>();
}

Bytes bytesOf(const json& value, const std::string& where) {
    if (value.is_object()) {
        allowOnly(value, where, {"ascii"});
        if (!value.contains("ascii"))
            fail(where, "expects \"ascii\"");
        std::string chars = text(value["ascii"], where + ".ascii");
        return Bytes(chars.begin(), chars.end());
    }
    std::optional<Bytes> bytes = parseHex(text(value, where));
    if (!bytes)
        fail(where, "is not a string of hexadecimal byte pairs");
    return *bytes;
}

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScenarioError(path + ": cannot be read");
    std::ostringstream content;
    // An empty file sets only the stream's fail bit, so the result is an empty string and no
    // error.
    content << in.rdbuf();
    return content.str();
}

} // namespace sim::scenario_json
