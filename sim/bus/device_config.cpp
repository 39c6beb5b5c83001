/*
 * Turns one JSON device entry into a DeviceConfig. Unknown keys are refused first, then the kind
 * is settled, because the default bank and the permitted boot signature depend on it; after that,
 * each key that is present replaces the default in the struct. The helpers convert and check
 * single values, and carry a dotted path along so that an error can name the spot. Refusal::take
 * belongs to the later run, when devices spend the counts that were read here.
 */
#include "sim/bus/device_config.h"

#include "sim/scenario_json.h"

#include <algorithm>
#include <array>

namespace sim::bus {
namespace {

using namespace scenario_json;

// A key must stand here as well as be read below, or an entry that uses it is refused. The array
// size has to follow the list: a size larger than the list would leave empty names at the end,
// which would then pass as known keys.
constexpr std::array<std::string_view, 22> kKeys{
    "kind",        "bank",          "page",          "identity", "release",      "boot",   "bootSignature",
    "keypadKind",  "alternatePair", "largeMemory",   "radio",    "unrecognised", "name",   "moduleRelease",
    "calibration", "kernelB",       "loaderRelease", "status",   "busyPolls",    "faults", "memory",
    "powerSupply"};

// A count of unanswered requests, or "always".
Refusal refusalOf(const json& value, const std::string& where) {
    // Any other string falls through to number. The count beside "always" can be 0 because take
    // looks at the flag first.
    if (value.is_string() && value.get<std::string>() == "always")
        return {0, true};
    return {static_cast<int>(number(value, where, 0, 1 << 20)), false};
}

DeviceFaults faultsOf(const json& value, const std::string& where) {
    allowOnly(value, where,
              {"read", "loaderCommand", "kernelBlock", "autoexecution", "reset", "applicationWrite",
               "blockWrite", "statusRead", "loaderNeverReady"});
    DeviceFaults f;
    // Each pointer leads into the local f, so the loop fills the result directly. The two keys
    // handled after it are not of type Refusal: one is a number of passes, the other a plain flag.
    const std::pair<const char*, Refusal*> refusals[] = {{"read", &f.read},
                                                         {"loaderCommand", &f.loaderCommand},
                                                         {"kernelBlock", &f.kernelBlock},
                                                         {"autoexecution", &f.autoexecution},
                                                         {"reset", &f.reset},
                                                         {"blockWrite", &f.blockWrite},
                                                         {"statusRead", &f.statusRead}};
    for (const auto& [key, refusal] : refusals)
        if (value.contains(key))
            *refusal = refusalOf(value[key], where + "." + key);
    if (value.contains("applicationWrite"))
        f.failingApplicationPasses =
            static_cast<int>(number(value["applicationWrite"], where + ".applicationWrite", 0, 1000));
    if (value.contains("loaderNeverReady"))
        f.loaderNeverReady = flag(value["loaderNeverReady"], where + ".loaderNeverReady");
    return f;
}

std::uint8_t keypadKindOf(const json& value, const std::string& where) {
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        if (name == "brisko")
            return 0x10;
        if (name == "quillo")
            return 0x08;
        if (name == "tolm")
            return 0x00;
    }
    // Reached by numeric codes and also by names that matched nothing above. The mask then rejects
    // a code with a bit outside 3-5: 0x18 passes, while 0x11 fails because bit 0 is set.
    const auto code = static_cast<std::uint8_t>(number(value, where, 0, 255));
    if (code & ~0x38)
        fail(where, "a keypad kind is brisko, quillo, tolm or a code of bits 3-5 (0x00..0x38)");
    return code;
}

Boot bootOf(const json& value, const std::string& where) {
    const std::string boot = text(value, where);
    if (boot == "new")
        return Boot::New;
    if (boot == "old")
        return Boot::Old;
    // No return follows, so this function relies on fail not coming back.
    fail(where, "must be \"new\" or \"old\"");
}

// The boot signature's bytes in the identity block: it replaces exactly what
// the device's boot loader writes there.
std::size_t bootSignatureLength(Kind kind, const std::string& where) {
    switch (kind) {
    case Kind::Reader:
    case Kind::Gsm:
        return 2;
    case Kind::Keypad:
        return 4;
    default:
        fail(where, "only readers, keypads and GSM communicators have a boot signature");
    }
}

// The limit counts bytes, so a character outside ASCII takes up more than one. Shorter text is
// returned as it is, without padding.
std::string fixedText(const json& value, const std::string& where, std::size_t maxLength) {
    std::string t = text(value, where);
    if (t.size() > maxLength)
        fail(where, "at most " + std::to_string(maxLength) + " characters");
    return t;
}

} // namespace

// A count of 2 gives true, true and then false from there on; "always" gives true without touching
// the count. Since the call changes the object, whoever needs the full count again must keep a
// copy.
bool Refusal::take() {
    if (always)
        return true;
    if (count <= 0)
        return false;
    --count;
    return true;
}

bool isDeviceConfigKey(std::string_view key) {
    return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

DeviceConfig deviceConfigFromJson(const json& device, const std::string& where, int brand) {
    for (const auto& [key, value] : device.items())
        if (!isDeviceConfigKey(key))
            fail(where, "unknown key \"" + key + "\"");
    DeviceConfig c;
    // The one key that has to be present: at throws when it is missing. The others are tested with
    // contains first, because operator[] on a const json must not be given an absent key.
    const std::string kindText = text(device.at("kind"), where + ".kind");
    std::optional<Kind> kind = kindByName(kindText);
    if (!kind)
        fail(where + ".kind", "\"" + kindText +
                                  "\" is none of reader, transceiver, keypad, expander, gsm, powerCard, "
                                  "siren, isolator, powerSupply");
    c.kind = *kind;
    // An explicit bank wins over the one derived from kind and brand.
    c.bank = device.contains("bank") ? static_cast<int>(number(device["bank"], where + ".bank", 1, 252))
                                     : bankOf(c.kind, brand);
    if (device.contains("page"))
        c.page = static_cast<std::uint8_t>(number(device["page"], where + ".page", 0, 255));
    if (device.contains("identity")) {
        c.identity = bytesOf(device["identity"], where + ".identity");
        if (c.identity.size() > 26)
            fail(where + ".identity", "the identity block has at most 26 bytes");
    }
    if (device.contains("release"))
        c.release = fixedText(device["release"], where + ".release", 4);
    if (device.contains("boot"))
        c.boot = bootOf(device["boot"], where + ".boot");
    if (device.contains("bootSignature")) {
        c.bootSignature = bytesOf(device["bootSignature"], where + ".bootSignature");
        // The required length comes from the kind, so this also refuses a signature on a kind that
        // has none. A reader takes exactly 2 bytes and a keypad exactly 4. Without the key the
        // optional stays empty, which is distinct from an empty signature.
        const std::size_t length = bootSignatureLength(c.kind, where + ".bootSignature");
        if (c.bootSignature->size() != length)
            fail(where + ".bootSignature",
                 "must be " + std::to_string(length) + " bytes, not " + std::to_string(c.bootSignature->size()));
    }
    // Settings meant for one kind are read whatever the kind is; of the keys handled here, only
    // bootSignature is checked against it.
    if (device.contains("keypadKind"))
        c.keypadKind = keypadKindOf(device["keypadKind"], where + ".keypadKind");
    if (device.contains("alternatePair"))
        c.alternatePair = flag(device["alternatePair"], where + ".alternatePair");
    if (device.contains("largeMemory"))
        c.largeMemory = flag(device["largeMemory"], where + ".largeMemory");
    if (device.contains("radio"))
        c.radio = flag(device["radio"], where + ".radio");
    if (device.contains("unrecognised"))
        c.unrecognised = flag(device["unrecognised"], where + ".unrecognised");
    if (device.contains("name"))
        c.name = fixedText(device["name"], where + ".name", 16);
    if (device.contains("moduleRelease"))
        c.moduleRelease = fixedText(device["moduleRelease"], where + ".moduleRelease", 30);
    // The bounds are those of a signed 16-bit value, which fits the two identity bytes it is meant
    // for.
    if (device.contains("calibration"))
        c.calibration =
            static_cast<int>(number(device["calibration"], where + ".calibration", -32768, 32767));
    if (device.contains("kernelB"))
        c.kernelB = flag(device["kernelB"], where + ".kernelB");
    // The range check comes before the cast, so a value such as 256 is reported and does not wrap
    // to 0.
    if (device.contains("loaderRelease"))
        c.loaderRelease =
            static_cast<std::uint8_t>(number(device["loaderRelease"], where + ".loaderRelease", 0, 255));
    if (device.contains("status"))
        c.status = static_cast<std::uint8_t>(number(device["status"], where + ".status", 0, 255));
    // Takes the same forms as a fault: a number, or "always" for a device that never shows a block
    // as accepted.
    if (device.contains("busyPolls"))
        c.busyPolls = refusalOf(device["busyPolls"], where + ".busyPolls");
    if (device.contains("faults"))
        c.faults = faultsOf(device["faults"], where + ".faults");
    if (device.contains("powerSupply"))
        c.powerSupply = powerSupplyConfigFromJson(device["powerSupply"], where + ".powerSupply");
    return c;
}

} // namespace sim::bus
