/*
 * Recognises a raw scenario request, looks its code up in a list and builds the fixed-size answer;
 * fromJson builds such a list from the scenario file. A scenario's number is its place in the list
 * counted from 1, so list order decides what the host sees.
 */
#include "sim/gsm_scenario.h"

#include "sim/scenario_json.h"

#include <numeric>

namespace sim::gsm_scenario {
namespace {

constexpr std::uint8_t kRequestStart = 0x02;
constexpr std::uint8_t kCodeEnd = 0xFF;
constexpr std::uint8_t kNone = 0xFF;
constexpr std::size_t kCodeBytes = 6;
constexpr std::size_t kNameAt = 5;
constexpr std::size_t kNameLength = 16;

std::uint8_t sumOf(const Bytes& bytes, std::size_t count) {
    return static_cast<std::uint8_t>(
        std::accumulate(bytes.begin(), bytes.begin() + static_cast<long>(count), 0u));
}

// The code the request carries: digit values up to the first 0xFF.
std::optional<std::string> codeOf(const Bytes& request) {
    // The request 02 00 00 00 01 FF FF 01 gives "0001". Leading zeros are kept, so "0001" and "1"
    // are different codes, and after the first 0xFF only 0xFF may follow.
    std::string code;
    std::size_t i = 1;
    for (; i <= kCodeBytes && request[i] != kCodeEnd; ++i) {
        if (request[i] > 9)
            return std::nullopt;
        code += static_cast<char>('0' + request[i]);
    }
    for (; i <= kCodeBytes; ++i)
        if (request[i] != kCodeEnd)
            return std::nullopt;
    return code;
}

} // namespace

std::optional<Bytes> reply(const Bytes& request, const std::vector<GsmScenario>& scenarios) {
    // The size test comes first because the indexing here and in codeOf relies on it.
    if (request.size() != kRequestSize || request[0] != kRequestStart ||
        sumOf(request, kRequestSize - 1) != request[kRequestSize - 1])
        return std::nullopt;
    Bytes answer(kReplySize, 0x00);
    answer[0] = kNone;
    // A malformed code does not refuse the request: the loop is skipped and the reply carries
    // 0xFF, with zero bytes in place of the name.
    const std::optional<std::string> code = codeOf(request);
    for (std::size_t i = 0; code && i < scenarios.size(); ++i) {
        if (scenarios[i].code != *code)
            continue;
        answer[0] = static_cast<std::uint8_t>(i + 1);
        std::string name = scenarios[i].name.substr(0, kNameLength);
        name.resize(kNameLength, ' ');
        std::copy(name.begin(), name.end(), answer.begin() + static_cast<long>(kNameAt));
        break;
    }
    answer[kReplySize - 1] = sumOf(answer, kReplySize - 1);
    return answer;
}

std::vector<GsmScenario> fromJson(const scenario_json::json& value, const std::string& where) {
    if (!value.is_object())
        scenario_json::fail(where, "must be an object of code: name");
    std::vector<GsmScenario> scenarios;
    // items() runs in key order, not file order, and keys compare as text: of "2" and "10", "10"
    // comes first and gets number 1.
    for (const auto& [code, name] : value.items()) {
        const std::string at = where + "." + code;
        if (code.empty() || code.size() > kCodeBytes ||
            code.find_first_not_of("0123456789") != std::string::npos)
            scenario_json::fail(at, "a user code is 1 to 6 decimal digits");
        const std::string text = scenario_json::text(name, at);
        if (text.size() > kNameLength)
            scenario_json::fail(at, "a scenario name has at most 16 characters");
        scenarios.push_back({code, text});
    }
    return scenarios;
}

} // namespace sim::gsm_scenario
