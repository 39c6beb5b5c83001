/*
 * Reads a JSON description of a simulated panel into a Scenario and checks it on the way.
 * fromJson() refuses unknown keys, then hands the entries that are present to helpers that return
 * a value or append to the scenario's lists; an absent entry keeps its default. Model, release and
 * brand are read first because later entries depend on them. Programming, layout, memory and
 * devices append to one memory list, in that order whatever their order in the source. word(),
 * brandPage() and linkKey() derive values from the finished fields.
 */
#include "sim/scenario.h"

#include "sim/bus/device_kind.h"

#include "sim/boot/boot_loader_json.h"
#include "sim/panel_layout.h"
#include "sim/programming_data.h"
#include "sim/scenario_json.h"
#include "src/images/device_secrets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace sim {
namespace {

using nlohmann::json;
using namespace scenario_json;

// A device bitmap: the list of device indexes whose bit is set, or its bytes.
Bytes bitmapOf(const json& value, const std::string& where) {
    if (!value.is_array())
        return bytesOf(value, where);
    // The bitmap grows to the highest index, low bit first: [0, 9] gives 01 02. Repeated indexes
    // change nothing, and an empty list gives no bytes.
    Bytes bitmap;
    for (const json& index : value) {
        auto k = static_cast<std::size_t>(number(index, where, 0, 255));
        if (bitmap.size() <= k / 8)
            bitmap.resize(k / 8 + 1, 0);
        bitmap[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    }
    return bitmap;
}

// Accepts 704, "704" and "00704" alike and returns "00704". Only the length is checked, so an
// unknown code such as "00999" passes here and is refused later, when a programming or layout
// entry looks for its tables.
std::string modelCodeOf(const json& value) {
    std::string code = value.is_number_integer() ? std::to_string(value.get<int>()) : text(value, "model");
    if (code.size() == 3)
        code = "00" + code;
    if (code.size() != 5)
        fail("model", "\"" + code + "\" is neither a 3-digit model nor a 5-character model code");
    return code;
}

// The position in names is the brand number, which also indexes the per-brand tables in
// brandPage() and linkKey(), so the order matters. Letter case is ignored, and text that matches
// no name goes on to number() with the bounds 0 to 2.
int brandOf(const json& value) {
    if (value.is_string()) {
        std::string name = value.get<std::string>();
        // tolower() is undefined for negative character values, hence the unsigned char parameter.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        constexpr std::array<std::string_view, 3> names{"corvane", "brevano", "kelda"};
        for (std::size_t i = 0; i < names.size(); ++i)
            if (name == names[i])
                return static_cast<int>(i);
    }
    return static_cast<int>(number(value, "brand", 0, 2));
}

PositionScramble positionScrambleOf(const json& value) {
    const std::string mode = text(value, "positionScramble");
    if (mode == "auto")
        return PositionScramble::Auto;
    if (mode == "on")
        return PositionScramble::On;
    if (mode == "off")
        return PositionScramble::Off;
    // The function ends here without a return value, so it relies on fail() not coming back.
    fail("positionScramble", "must be \"auto\", \"on\" or \"off\"");
}

PanelStatus statusOf(const json& value) {
    allowOnly(value, "status", {"programming", "armed", "voiceBoard", "largeMemory"});
    PanelStatus status;
    if (value.contains("programming"))
        status.programming = flag(value["programming"], "status.programming");
    if (value.contains("armed"))
        status.armed = flag(value["armed"], "status.armed");
    if (value.contains("voiceBoard"))
        status.voiceBoard = flag(value["voiceBoard"], "status.voiceBoard");
    if (value.contains("largeMemory"))
        status.largeMemory = flag(value["largeMemory"], "status.largeMemory");
    return status;
}

void addLayoutEntries(Scenario& s, const json& value) {
    if (!value.is_object())
        fail("layout", "must be an object");
    std::optional<int> model = layout::modelIndex(s.modelCode);
    std::optional<int> release = layout::releaseIndex(s.release);
    for (const auto& [name, content] : value.items()) {
        const std::string where = "layout." + name;
        std::optional<layout::Structure> structure = layout::structureByName(name);
        if (!structure)
            fail(where, "no such structure");
        // Checked inside the loop, so an empty layout object is accepted even for a model without
        // tables.
        if (!model || !release)
            fail(where, "model " + s.modelCode + " release " + s.release + " has no layout tables");
        // Example: "statusWord" for a 704 at 5.1 is table 16 at release index 5, so its bytes go
        // to 0x0D24 in bank 0.
        std::optional<std::uint16_t> address = layout::address(structure->table, *model, *release);
        if (!address)
            fail(where, "release " + s.release + " has no such structure");
        s.memory.push_back({structure->bank, 0, *address, bitmapOf(content, where)});
    }
}

// Bytes placed at an address must fit the bank's address space: the panel's
// registers have 16-bit addresses, its memories and the devices' 24-bit ones.
Bytes placedBytes(const json& value, const std::string& where, int bank, std::uint32_t address) {
    Bytes bytes = bytesOf(value, where);
    // The end is exclusive: in bank 0 one byte at 0xFFFF just fits, while two give 0x10001 and
    // fail.
    const std::uint64_t end = bank == 0 ? 0x10000 : 0x1000000;
    if (address + bytes.size() > end)
        fail(where, std::to_string(bytes.size()) + " bytes run past the end of bank " + std::to_string(bank));
    return bytes;
}

void addMemory(Scenario& s, const json& value) {
    if (!value.is_object())
        fail("memory", "must be an object");
    for (const auto& [bankText, contents] : value.items()) {
        const std::string where = "memory." + bankText;
        // JSON object keys are plain strings, so the key is wrapped as a JSON value again for
        // number() to read and bound it.
        int bank = static_cast<int>(number(json(bankText), where, 0, 255));
        if (bank != 0 && bank != 254 && bank != 255)
            fail(where, "panel memory is bank 0, 254 or 255; devices go under \"devices\"");
        if (!contents.is_object())
            fail(where, "must be an object of address: bytes");
        for (const auto& [addressText, bytes] : contents.items()) {
            const std::string at = where + "." + addressText;
            auto address = static_cast<std::uint32_t>(number(json(addressText), at, 0, 0xFFFFFF));
            s.memory.push_back({bank, 0, address, placedBytes(bytes, at, bank, address)});
        }
    }
}

// Takes two forms of entry. One with a "kind" becomes a bus device, whose bank and page come from
// its parsed configuration; one without is just a bank and page. Either may carry "memory", which
// is stored under that bank and page.
void addDevices(Scenario& s, const json& value) {
    if (!value.is_array())
        fail("devices", "must be an array");
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string where = "devices[" + std::to_string(i) + "]";
        const json& device = value[i];
        int bank = 0;
        std::uint8_t page = 0;
        if (device.is_object() && device.contains("kind")) {
            s.busDevices.push_back(bus::deviceConfigFromJson(device, where, s.brand));
            bank = s.busDevices.back().bank;
            page = s.busDevices.back().page;
        } else {
            allowOnly(device, where, {"bank", "page", "memory"});
            if (!device.contains("bank"))
                fail(where, "needs a \"bank\" (or a \"kind\")");
            // Banks 0, 254 and 255 are left out because addMemory() takes those as the panel's
            // own.
            bank = static_cast<int>(number(device["bank"], where + ".bank", 1, 253));
            page = static_cast<std::uint8_t>(
                device.contains("page") ? number(device["page"], where + ".page", 0, 255) : 0);
            s.devices.push_back({bank, page});
        }
        if (!device.contains("memory"))
            continue;
        if (!device["memory"].is_object())
            fail(where + ".memory", "must be an object of address: bytes");
        for (const auto& [addressText, bytes] : device["memory"].items()) {
            const std::string at = where + ".memory." + addressText;
            auto address = static_cast<std::uint32_t>(number(json(addressText), at, 0, 0xFFFFFF));
            s.memory.push_back({bank, page, address, placedBytes(bytes, at, bank, address)});
        }
    }
}

void addFaults(Scenario& s, const json& value) {
    if (!value.is_array())
        fail("faults", "must be an array");
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string where = "faults[" + std::to_string(i) + "]";
        const json& entry = value[i];
        allowOnly(entry, where, {"frame", "kind", "count", "bytes"});
        if (!entry.contains("frame") || !entry.contains("kind"))
            fail(where, "needs \"frame\" and \"kind\"");
        std::optional<FaultKind> kind = faultKindByName(text(entry["kind"], where + ".kind"));
        if (!kind)
            fail(where + ".kind", "must be noReply, badChecksum, shortReply, lateReply or hangUp");
        // Frames count from 1. The count and bytes of a fault keep their defaults unless the entry
        // gives them.
        Fault fault{*kind, static_cast<int>(number(entry["frame"], where + ".frame", 1, 1 << 30))};
        if (entry.contains("count"))
            fault.count = static_cast<int>(number(entry["count"], where + ".count", 1, 1 << 30));
        if (entry.contains("bytes"))
            fault.bytes = static_cast<int>(number(entry["bytes"], where + ".bytes", 0, 0xFFFF));
        s.faults.push_back(fault);
    }
}

} // namespace

// Two of the flags are inverted: armed and voiceBoard clear their bit. A panel with all four flags
// false gives 00 88, and one that is armed, has a voice board and is in programming, without large
// memory, gives 00 40.
std::array<std::uint8_t, 2> PanelStatus::word() const {
    std::uint8_t byte0 = largeMemory ? 0x08 : 0x00;
    std::uint8_t byte1 = 0;
    if (programming)
        byte1 |= 0x40;
    if (!armed)
        byte1 |= 0x08;
    if (!voiceBoard)
        byte1 |= 0x80;
    return {byte0, byte1};
}

// at() throws std::out_of_range for a brand beyond the table instead of reading past it.
std::uint8_t Scenario::brandPage() const {
    return static_cast<std::uint8_t>(bus::kBrandPages.at(static_cast<std::size_t>(brand)));
}

std::uint8_t Scenario::linkKey() const {
    return device_secrets::linkKeys.at(static_cast<std::size_t>(brand));
}

Scenario Scenario::fromJson(std::string_view source) {
    json root;
    try {
        // The last two arguments make the parser throw on bad input and skip comments, so a
        // scenario may contain them.
        root = json::parse(source, nullptr, true, true);
    } catch (const json::exception& e) {
        // Only parse errors are turned into ScenarioError here; the reading of the entries below
        // is outside this try block.
        throw ScenarioError(std::string("not valid JSON: ") + e.what());
    }
    allowOnly(root, "scenario",
              {"model", "release", "brand", "baud", "pace", "positionScramble", "status", "statusWord",
               "layout", "programming", "memory", "devices", "faults", "description", "bootLoader",
               "hardware", "gsmScenarios", "voiceBoard"});
    Scenario s;
    if (root.contains("model"))
        s.modelCode = modelCodeOf(root["model"]);
    if (root.contains("release")) {
        s.release = text(root["release"], "release");
        if (s.release.size() != 3)
            fail("release", "must be 3 characters, for example \"5.1\"");
    }
    if (root.contains("brand"))
        s.brand = brandOf(root["brand"]);
    if (root.contains("baud"))
        s.baud = static_cast<int>(number(root["baud"], "baud", 300, 4000000));
    if (root.contains("pace"))
        s.pace = flag(root["pace"], "pace");
    if (root.contains("positionScramble"))
        s.positionScramble = positionScrambleOf(root["positionScramble"]);
    if (root.contains("status"))
        s.status = statusOf(root["status"]);
    if (root.contains("statusWord")) {
        Bytes word = bytesOf(root["statusWord"], "statusWord");
        if (word.size() != 2)
            fail("statusWord", "must be 2 bytes (byte 0, byte 1)");
        // Kept beside status rather than merged into it; byte 0 comes first, as in
        // PanelStatus::word().
        s.statusWord = std::array<std::uint8_t, 2>{word[0], word[1]};
    }
    // From here on the order counts: the pattern fill comes first, and the explicit layout, memory
    // and device bytes are appended after it.
    if (root.contains("programming"))
        programming::addProgrammingData(s, root["programming"]);
    if (root.contains("layout"))
        addLayoutEntries(s, root["layout"]);
    if (root.contains("memory"))
        addMemory(s, root["memory"]);
    if (root.contains("devices"))
        addDevices(s, root["devices"]);
    if (root.contains("faults"))
        addFaults(s, root["faults"]);
    if (root.contains("bootLoader"))
        boot::readBootLoader(s.bootLoader, root["bootLoader"]);
    if (root.contains("hardware"))
        boot::readHardware(s.bootLoader, root["hardware"]);
    if (root.contains("gsmScenarios"))
        s.gsmScenarios = gsm_scenario::fromJson(root["gsmScenarios"], "gsmScenarios");
    if (root.contains("voiceBoard"))
        s.voiceBoard = voice::voiceBoardFromJson(root["voiceBoard"], "voiceBoard");
    return s;
}

Scenario Scenario::fromFile(const std::filesystem::path& path) {
    // The lambda adapts fromJson(), which takes a string_view, to a callback that gets a
    // std::string, so files and in-memory sources pass the same checks.
    return scenario_json::parseFile(path.string(), [](const std::string& text) { return fromJson(text); });
}

} // namespace sim
