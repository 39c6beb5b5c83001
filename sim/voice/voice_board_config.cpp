/*
 * Reads the voice board's part of a scenario into a VoiceBoardConfig, checking it on the way.
 * voiceBoardFromJson handles the top-level keys and hands each array element to messageOf or
 * faultOf with its own path, so an error names the exact place. The first problem throws and no
 * partial configuration is returned. VoiceBoard's constructor copies entries and marker without
 * bounds checks, so the limits on numbers and sizes here protect its memory.
 */
#include "sim/voice/voice_board_config.h"

#include "sim/scenario_json.h"
#include "sim/voice/voice_board.h"

#include <array>
#include <string_view>
#include <utility>

namespace sim::voice {
namespace {

using namespace scenario_json;

// The error text in faultOf repeats these names by hand, so a new transfer goes in both places and
// raises the array size.
constexpr std::array<std::pair<std::string_view, Transfer>, 7> transferNames{{
    {"readEntry", Transfer::ReadEntry},
    {"readData", Transfer::ReadData},
    {"readMarker", Transfer::ReadMarker},
    {"writeEntry", Transfer::WriteEntry},
    {"writeData", Transfer::WriteData},
    {"writeMarker", Transfer::WriteMarker},
    {"writeDirectory", Transfer::WriteDirectory},
}};

Message messageOf(const json& value, const std::string& where) {
    allowOnly(value, where, {"number", "type", "start", "end", "length", "seed"});
    // The equality refuses both "end" and "length" together as well as neither.
    if (!value.contains("number") || !value.contains("start") ||
        value.contains("end") == value.contains("length"))
        fail(where, "needs \"number\", \"start\" and either \"end\" or \"length\"");
    Message m{};
    m.number = static_cast<int>(number(value["number"], where + ".number", 1, VoiceBoard::kMessages));
    // A message without a type gets 2, because type 0 in the directory means no message.
    m.type = static_cast<std::uint16_t>(
        value.contains("type") ? number(value["type"], where + ".type", 0, 0xFFFF) : 2);
    // The end is exclusive: start 5000 with length 300 gives end 5300. The limits below keep start
    // <= end <= kSize, so neither the sum here nor the size in VoiceBoard::recording can wrap.
    m.start = static_cast<std::uint32_t>(number(value["start"], where + ".start", 0, VoiceBoard::kSize));
    // A recording stays inside the board; an entry pointing elsewhere is given under "entries".
    if (value.contains("end"))
        m.end = static_cast<std::uint32_t>(number(value["end"], where + ".end", m.start, VoiceBoard::kSize));
    else
        m.end = m.start + static_cast<std::uint32_t>(
                              number(value["length"], where + ".length", 0, VoiceBoard::kSize - m.start));
    // Defaulting to the number gives messages different waves. Two messages with the same seed and
    // length get identical bytes.
    m.seed = value.contains("seed") ? static_cast<int>(number(value["seed"], where + ".seed", 0, 1 << 30))
                                    : m.number;
    return m;
}

TransferFault faultOf(const json& value, const std::string& where) {
    allowOnly(value, where, {"transfer", "message", "kind", "count"});
    if (!value.contains("transfer") || !value.contains("kind"))
        fail(where, "needs \"transfer\" and \"kind\"");
    TransferFault f{};
    const std::string name = text(value["transfer"], where + ".transfer");
    bool known = false;
    for (const auto& [candidate, transfer] : transferNames)
        if (name == candidate) {
            f.transfer = transfer;
            known = true;
        }
    if (!known)
        fail(where + ".transfer",
             "must be readEntry, readData, readMarker, writeEntry, writeData, writeMarker or writeDirectory");
    // A name that faultKindByName knows is still refused unless it is one of the three kinds
    // accepted here.
    const std::optional<FaultKind> kind = faultKindByName(text(value["kind"], where + ".kind"));
    if (!kind ||
        (*kind != FaultKind::NoReply && *kind != FaultKind::BadChecksum && *kind != FaultKind::HangUp))
        fail(where + ".kind", "must be noReply, badChecksum or hangUp");
    f.kind = *kind;
    // When left out, the message keeps TransferFault's default. An explicit 0 is refused, since
    // faultFor passes over entry and data faults with message 0.
    if (value.contains("message"))
        f.message = static_cast<int>(number(value["message"], where + ".message", 1, VoiceBoard::kMessages));
    // At least 1, because faultFor treats a count of 0 as used up.
    if (value.contains("count"))
        f.count = static_cast<int>(number(value["count"], where + ".count", 1, 1 << 30));
    return f;
}

} // namespace

VoiceBoardConfig voiceBoardFromJson(const json& value, const std::string& where) {
    allowOnly(value, where, {"present", "release", "marker", "messages", "entries", "faults"});
    VoiceBoardConfig config;
    if (value.contains("present"))
        config.present = flag(value["present"], where + ".present");
    // Both keys fill config.marker, so accepting the two together would let one silently replace
    // the other.
    if (value.contains("release") && value.contains("marker"))
        fail(where, "give either \"release\" or \"marker\"");
    if (value.contains("release")) {
        const std::string release = text(value["release"], where + ".release");
        config.marker.assign(release.begin(), release.end());
    }
    if (value.contains("marker"))
        config.marker = bytesOf(value["marker"], where + ".marker");
    // Checked after both branches, so it bounds release text and marker bytes alike. At 0x41FFF0,
    // 16 bytes end exactly at the board's last byte.
    if (config.marker.size() > VoiceBoard::kMarkerBytes)
        fail(where, "the marker has at most 16 bytes");
    if (value.contains("messages")) {
        if (!value["messages"].is_array())
            fail(where + ".messages", "must be an array");
        for (std::size_t i = 0; i < value["messages"].size(); ++i)
            config.messages.push_back(
                messageOf(value["messages"][i], where + ".messages[" + std::to_string(i) + "]"));
    }
    if (value.contains("entries")) {
        if (!value["entries"].is_object())
            fail(where + ".entries", "must be an object of message number: bytes");
        for (const auto& [numberText, bytes] : value["entries"].items()) {
            const std::string at = where + ".entries." + numberText;
            // JSON keys are strings; wrapping the key in a json value lets number() parse and
            // range-check it, so "0x10" names entry 16. "16" beside it is a different key for the
            // same entry: both are kept, and the constructor copies them in turn.
            RawEntry entry{static_cast<int>(number(json(numberText), at, 1, VoiceBoard::kMessages)),
                           bytesOf(bytes, at)};
            // Fewer than 10 bytes are accepted and leave the rest of the entry as the messages set
            // it.
            if (entry.bytes.size() > VoiceBoard::kEntrySize)
                fail(at, "a directory entry has 10 bytes");
            config.entries.push_back(entry);
        }
    }
    if (value.contains("faults")) {
        if (!value["faults"].is_array())
            fail(where + ".faults", "must be an array");
        for (std::size_t i = 0; i < value["faults"].size(); ++i)
            config.faults.push_back(
                faultOf(value["faults"][i], where + ".faults[" + std::to_string(i) + "]"));
    }
    return config;
}

} // namespace sim::voice
