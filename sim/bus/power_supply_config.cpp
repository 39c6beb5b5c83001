/*
 * Turns the JSON object of a power supply into a PowerSupplyConfig, value by value. Keys left out
 * keep the defaults of the struct, so an empty object gives model 0x3C, second byte 12 and no
 * faults. The where text is extended at each level, as in .faults[0].kind, so that a message can
 * name the exact value.
 */
#include "sim/bus/power_supply_config.h"

#include "sim/scenario_json.h"

namespace sim::bus {
namespace {

using namespace scenario_json;

MailboxFault::Kind faultKindOf(const json& value, const std::string& where) {
    const std::string name = text(value, where);
    if (name == "noAnswer")
        return MailboxFault::Kind::NoAnswer;
    if (name == "badSum")
        return MailboxFault::Kind::BadSum;
    if (name == "badCode")
        return MailboxFault::Kind::BadCode;
    if (name == "badByte3")
        return MailboxFault::Kind::BadByte3;
    // fail() must not return here, since the function has no value left to give.
    fail(where, "\"" + name + "\" is none of noAnswer, badSum, badCode, badByte3");
}

} // namespace

PowerSupplyConfig powerSupplyConfigFromJson(const json& value, const std::string& where) {
    allowOnly(value, where, {"model", "secondByte", "rebootMs", "neverReady", "faults"});
    PowerSupplyConfig c;
    if (value.contains("model"))
        c.model = static_cast<std::uint8_t>(number(value["model"], where + ".model", 0, 255));
    if (value.contains("secondByte"))
        c.secondByte = static_cast<std::uint8_t>(number(value["secondByte"], where + ".secondByte", 0, 255));
    if (value.contains("rebootMs"))
        c.rebootMs = static_cast<int>(number(value["rebootMs"], where + ".rebootMs", 0, 3'600'000));
    if (value.contains("neverReady"))
        c.neverReady = flag(value["neverReady"], where + ".neverReady");
    if (value.contains("faults")) {
        const json& faults = value["faults"];
        if (!faults.is_array())
            fail(where + ".faults", "must be an array");
        for (std::size_t i = 0; i < faults.size(); ++i) {
            const std::string at = where + ".faults[" + std::to_string(i) + "]";
            allowOnly(faults[i], at, {"request", "kind", "count"});
            if (!faults[i].contains("request") || !faults[i].contains("kind"))
                fail(at, "needs \"request\" and \"kind\"");
            MailboxFault f;
            // Counting starts at 1 because announce() gives the first request number 1. With both
            // limits at 1 << 20, request + count stays at or below 2,097,152, well inside an int.
            f.request = static_cast<int>(number(faults[i]["request"], at + ".request", 1, 1 << 20));
            f.kind = faultKindOf(faults[i]["kind"], at + ".kind");
            if (faults[i].contains("count"))
                f.count = static_cast<int>(number(faults[i]["count"], at + ".count", 1, 1 << 20));
            // The order matters where faults overlap: faultForRequest() takes the first that fits.
            c.faults.push_back(f);
        }
    }
    return c;
}

} // namespace sim::bus
