/*
 * Turns a modem scenario's JSON text into a ModemConfig. modemConfigFromJson starts from the
 * struct's defaults and overwrites just the fields that are present, so an empty object gives the
 * default modem. Entries of "faults" are split between the two helpers by whether they have a
 * "packet" key, and each list keeps the order of the text. The file variant only hands this
 * function to parseFile.
 */
#include "sim/modem/modem_config.h"

#include "sim/scenario.h"
#include "sim/scenario_json.h"

namespace sim::modem {
namespace {

using namespace scenario_json;

// Both numbers are optional: {"packet": "flash", "index": 2} keeps count at 1 and so drops the
// first arrival of the third flash packet.
PacketFault packetFaultOf(const json& value, const std::string& where) {
    allowOnly(value, where, {"packet", "index", "count"});
    PacketFault f;
    const std::string phase = value.contains("packet") ? text(value["packet"], where + ".packet") : "";
    if (phase == "kernel")
        f.phase = PacketFault::Phase::Kernel;
    else if (phase == "start")
        f.phase = PacketFault::Phase::Start;
    else if (phase == "flash")
        f.phase = PacketFault::Phase::Flash;
    else
        fail(where + ".packet", "must be \"kernel\", \"start\" or \"flash\"");
    if (value.contains("index"))
        f.index = static_cast<int>(number(value["index"], where + ".index", 0, 1023));
    if (value.contains("count"))
        f.count = static_cast<int>(number(value["count"], where + ".count", 1, 1 << 20));
    return f;
}

Fault frameFaultOf(const json& value, const std::string& where) {
    allowOnly(value, where, {"frame", "kind", "count"});
    if (!value.contains("frame") || !value.contains("kind"))
        fail(where, "needs \"frame\" and \"kind\"");
    const std::string kind = text(value["kind"], where + ".kind");
    const auto faultKind = faultKindByName(kind);
    // An unknown name has no value and differs from both kinds, so it is refused here too; fail
    // must not return, because the dereference below needs a value.
    if (faultKind != FaultKind::NoReply && faultKind != FaultKind::BadChecksum)
        fail(where + ".kind", "a modem fault is noReply or badChecksum");
    // Frames are numbered from 1, unlike a packet's index, which starts at 0.
    Fault f{*faultKind, static_cast<int>(number(value["frame"], where + ".frame", 1, 1 << 20))};
    if (value.contains("count"))
        f.count = static_cast<int>(number(value["count"], where + ".count", 1, 1 << 20));
    return f;
}

} // namespace

ModemConfig modemConfigFromJson(std::string_view source) {
    json root;
    try {
        // The null argument means no parser callback; the two flags turn on exceptions, which the
        // catch below needs, and the skipping of comments.
        root = json::parse(source, nullptr, true, true);
    } catch (const json::exception& e) {
        throw ScenarioError(std::string("not valid JSON: ") + e.what());
    }
    allowOnly(root, "modem",
              {"description", "kind", "brand", "identity", "ack", "modeText", "pace", "faults"});
    ModemConfig c;
    if (root.contains("kind")) {
        const std::string kind = text(root["kind"], "kind");
        if (kind == "telquo")
            c.kind = ModemKind::Telquo;
        else if (kind == "standard")
            c.kind = ModemKind::Standard;
        else
            fail("kind", "must be \"telquo\" or \"standard\"");
    }
    if (root.contains("brand"))
        c.brand = static_cast<int>(number(root["brand"], "brand", 0, 2));
    if (root.contains("identity")) {
        c.identity = bytesOf(root["identity"], "identity");
        if (c.identity.size() > 14)
            fail("identity", "the identity block has 14 bytes");
    }
    if (root.contains("ack"))
        c.ack = static_cast<std::uint8_t>(number(root["ack"], "ack", 0, 255));
    // Longer text is cut, not refused: of 15 characters the first 11 stay.
    if (root.contains("modeText"))
        c.modeText = text(root["modeText"], "modeText").substr(0, 11);
    if (root.contains("pace"))
        c.pace = flag(root["pace"], "pace");
    if (root.contains("faults")) {
        const json& faults = root["faults"];
        if (!faults.is_array())
            fail("faults", "must be an array");
        for (std::size_t i = 0; i < faults.size(); ++i) {
            const std::string where = "faults[" + std::to_string(i) + "]";
            // Whatever lacks "packet", even a value that is no object, goes to frameFaultOf, which
            // refuses it unless both of its own keys are there.
            if (faults[i].is_object() && faults[i].contains("packet"))
                c.packetFaults.push_back(packetFaultOf(faults[i], where));
            else
                c.frameFaults.push_back(frameFaultOf(faults[i], where));
        }
    }
    return c;
}

ModemConfig modemConfigFromFile(const std::string& path) {
    return scenario_json::parseFile(path, modemConfigFromJson);
}

} // namespace sim::modem
