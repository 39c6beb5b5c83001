/*
 * Turns the scenario's boot loader timing, packet faults and hardware size into a
 * BootLoaderConfig. Keys that are absent leave the config's values as they were, and faults are
 * appended in array order, which is the order the boot loader tries them in. Errors name the JSON
 * path, such as bootLoader.faults[2].kind.
 */
#include "sim/boot/boot_loader_json.h"

#include "sim/scenario_json.h"

#include <array>
#include <string_view>
#include <utility>

namespace sim::boot {
namespace {

using namespace scenario_json;

constexpr int kMaxDelayMs = 600'000;

// Nothing is returned after the last line, so this relies on fail() throwing.
PacketKind packetKindOf(const json& value, const std::string& where) {
    constexpr std::array<std::pair<std::string_view, PacketKind>, 5> names{
        {{"kernel", PacketKind::Kernel},
         {"kernelStart", PacketKind::KernelStart},
         {"flash", PacketKind::Flash},
         {"restart", PacketKind::Restart},
         {"end", PacketKind::End}}};
    const std::string name = text(value, where);
    for (const auto& [known, kind] : names)
        if (name == known)
            return kind;
    fail(where, "must be kernel, kernelStart, flash, restart or end");
}

PacketFault faultOf(const json& entry, const std::string& where) {
    allowOnly(entry, where, {"packet", "address", "kind", "count"});
    // Checked before any lookup, because operator[] on a const json object must not be given a
    // missing key.
    if (!entry.contains("packet") || !entry.contains("kind"))
        fail(where, "needs \"packet\" and \"kind\"");
    PacketFault fault;
    fault.packet = packetKindOf(entry["packet"], where + ".packet");
    const std::string kind = text(entry["kind"], where + ".kind");
    if (kind == "noReply")
        fault.kind = PacketFaultKind::NoReply;
    else if (kind == "wrongSum")
        fault.kind = PacketFaultKind::WrongSum;
    else
        fail(where + ".kind", "must be noReply or wrongSum");
    // Without an address the optional stays empty and the fault fits every address of its packet
    // kind.
    if (entry.contains("address"))
        fault.address =
            static_cast<std::uint32_t>(number(entry["address"], where + ".address", 0, 0xFFFFFFFF));
    if (entry.contains("count")) {
        const json& count = entry["count"];
        // "always" is stored as -1, the count that never runs out. Any other value goes through
        // number(), whose range starts at 1 and ends low enough for an int. Without the key, the
        // default of one packet stands.
        fault.count = count.is_string() && count.get<std::string>() == "always"
                          ? -1
                          : static_cast<int>(number(count, where + ".count", 1, 1 << 30));
    }
    return fault;
}

// The caller must have checked that the key exists, since the lookup is on a const object.
int delayOf(const json& object, const char* key) {
    return static_cast<int>(number(object[key], std::string("bootLoader.") + key, 0, kMaxDelayMs));
}

} // namespace

void readBootLoader(BootLoaderConfig& config, const json& value) {
    allowOnly(value, "bootLoader", {"kernelStartMs", "restartMs", "resetDelayMs", "faults"});
    if (value.contains("kernelStartMs"))
        config.kernelStartMs = delayOf(value, "kernelStartMs");
    if (value.contains("restartMs"))
        config.restartMs = delayOf(value, "restartMs");
    if (value.contains("resetDelayMs"))
        config.resetDelayMs = delayOf(value, "resetDelayMs");
    if (!value.contains("faults"))
        return;
    if (!value["faults"].is_array())
        fail("bootLoader.faults", "must be an array");
    for (std::size_t i = 0; i < value["faults"].size(); ++i)
        config.faults.push_back(faultOf(value["faults"][i], "bootLoader.faults[" + std::to_string(i) + "]"));
}

// The size is matched as exact text, so "64K" or the number 64 is not accepted.
void readHardware(BootLoaderConfig& config, const json& value) {
    const std::string hardware = text(value, "hardware");
    if (hardware == "128k")
        config.smallMemory = false;
    else if (hardware == "64k")
        config.smallMemory = true;
    else
        fail("hardware", "must be \"128k\" or \"64k\"");
}

} // namespace sim::boot
