/*
 * Carries out one conversion move at a time, from a source programming image into a separate
 * target image. applyMove first asks place() where the structure lies on both sides, then picks
 * the copy, fill or record rebuild for the move's kind. Record moves share forEachRecord, which
 * pairs records by group and position and hands their addresses to a function that rebuilds one
 * record. Moves that renumber in place copy the bytes first and then edit the target. A structure
 * missing on either side, or not fitting its image, makes the move do nothing.
 */
#include "panel/conversion_transforms.h"

#include "images/catalogue.h"
#include "panel/panel_tables.h"
#include "panel/voice_number_maps.h"

#include <algorithm>
#include <string>

namespace {

// The two bytes ahead of the bitmap do not count when a record is tested for being empty.
constexpr std::uint32_t iconBitmapOffset = 2;
constexpr int noVoiceReference = 0xFFFF;
constexpr int noVoiceMessage = 511; // all nine bits set
constexpr int voiceMessageDropped = 232;
constexpr int lastUnchangedVoiceMessage = 425;
constexpr std::uint32_t typeCodeByte = 8;
constexpr std::uint32_t objectBytes[] = {10, 11};
constexpr std::uint32_t referenceRecordSize = 9; // the first byte of each is an object reference

std::uint16_t read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Low byte first, as read16 expects; bits above 15 are dropped.
void write16(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// The structure on both sides, when both have it and both fit their images.
struct Placed {
    Region from;
    Region to;
};

// The one bounds check against the images: the helpers below index them directly and rely on the
// regions returned here.
std::optional<Placed> place(const Move& move, const StepSides& sides, const ProgrammingImage& source,
                            const ProgrammingImage& target) {
    const std::optional<Region> to = sides.target.structure(move.to, sides.targetRelease);
    // A default text needs no source: its structure is new in the newer layout.
    const std::optional<Region> from =
        move.kind == Transform::DefaultText ? to : sides.source.structure(move.from, sides.sourceRelease);
    if (!from || !to || !holdsRange(source, from->address, from->length) ||
        !holdsRange(target, to->address, to->length))
        return std::nullopt;
    return Placed{*from, *to};
}

void copyBytes(const Placed& p, const ProgrammingImage& source, ProgrammingImage& target) {
    // The shorter side decides. Target bytes beyond a shorter source keep what they held.
    const std::uint32_t length = std::min(p.from.length, p.to.length);
    std::copy_n(source.begin() + p.from.address, length, target.begin() + p.to.address);
}

// Unlike a byte copy, this leaves the target's bits past the count alone: for 150 keys it sets 18
// whole bytes and the lowest six bits of the next.
void copyBits(const Placed& p, std::uint32_t bits, const ProgrammingImage& source, ProgrammingImage& target) {
    // The count is also capped by both regions, at eight bits per byte, so a large key count
    // cannot run past either.
    bits = std::min({bits, p.from.length * 8, p.to.length * 8});
    for (std::uint32_t n = 0; n < bits; ++n) {
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (n % 8));
        std::uint8_t& out = target[p.to.address + n / 8];
        if (source[p.from.address + n / 8] & mask)
            out |= mask;
        else
            out &= static_cast<std::uint8_t>(~mask);
    }
}

std::string defaultTextFor(Structure structure, const PanelLayout& layout, std::uint32_t length) {
    switch (structure) {
    case Structure::Title1:
    case Structure::Title2:
        return defaultTitle;
    case Structure::FirmwareLabel: {
        const PanelModel* model = panelModel(layout.modelIndex);
        // With a five-character model code this makes 16 characters: 5, 5 and 6 spaces.
        return "5.00 " + std::string(model ? model->code : "00000") + "      ";
    }
    default:
        // Any other structure gets as many 'D's as it is long, so the fill covers it completely.
        return std::string(length, 'D');
    }
}

void writeText(const Placed& p, const std::string& text, ProgrammingImage& target) {
    // A longer text is cut at the end of the structure; a shorter one leaves the rest of the
    // target as it was.
    const std::uint32_t length =
        std::min<std::uint32_t>(p.to.length, static_cast<std::uint32_t>(text.size()));
    std::copy_n(text.begin(), length, target.begin() + p.to.address);
}

bool iconBitmapEmpty(const ProgrammingImage& image, std::uint32_t table, int record) {
    const auto first = image.begin() + table + record * iconRecordSize + iconBitmapOffset;
    return std::all_of(first, first + (iconRecordSize - iconBitmapOffset),
                       [](std::uint8_t b) { return b == 0; });
}

void moveIcons(const Move& move, const Placed& p, const ProgrammingImage& source, ProgrammingImage& target) {
    // The whole table goes first, because the single record written below must replace the copied
    // one.
    copyBytes(p, source, target);
    // The default record number of -1, or a table shorter than the full size on either side,
    // leaves it at the plain copy.
    if (move.iconRecord < 0 || move.iconRecord >= static_cast<int>(iconRecordCount) ||
        p.to.length < iconTableSize || p.from.length < iconTableSize)
        return;
    // The source is tested, so the outcome does not depend on the target's earlier contents.
    if (move.iconRule == IconRule::WhenBitmapEmpty &&
        !iconBitmapEmpty(source, p.from.address, move.iconRecord))
        return;
    const FirmwareImage record = IconTable.window(move.iconRecord * iconRecordSize, iconRecordSize);
    std::copy(record.begin(), record.end(), target.begin() + p.to.address + move.iconRecord * iconRecordSize);
}

// Record r of group g on each side, for every record both sides have.
template <typename Each>
void forEachRecord(const Placed& p, const StepSides& sides, std::uint32_t groups, Each each) {
    const std::uint32_t fromSize = recordSize(sides.sourceRelease);
    const std::uint32_t toSize = recordSize(sides.targetRelease);
    // If the models differ in records per group, only the positions both have are moved; the
    // target's extra ones stay as they are.
    const std::uint32_t perGroup =
        std::min(sides.source.counts.recordsPerGroup, sides.target.counts.recordsPerGroup);
    for (std::uint32_t g = 0; g < groups; ++g) {
        for (std::uint32_t r = 0; r < perGroup; ++r) {
            // Group starts and record sizes are taken from each side separately. Record 5 lies at
            // offset 60 in 12-byte records and at 80 in 16-byte ones.
            const std::uint32_t from = (sides.source.firstRecordOfGroup(g) + r) * fromSize;
            const std::uint32_t to = (sides.target.firstRecordOfGroup(g) + r) * toSize;
            // A record that would pass the end of its structure on either side is skipped and the
            // loop goes on.
            if (from + fromSize > p.from.length || to + toSize > p.to.length)
                continue;
            each(p.from.address + from, p.to.address + to);
        }
    }
}

int renumberVoice300(int number) {
    // Must come before the range test below, since 232 also lies within the unchanged numbers.
    if (number == voiceMessageDropped)
        return noVoiceMessage;
    if (number <= lastUnchangedVoiceMessage)
        return number;
    // Numbers above 425 go through the map; one it does not hold becomes 511, no message.
    return release300Message(number).value_or(noVoiceMessage);
}

// 12 bytes kept with bits 5..7 of byte 4 cleared; the three 9-bit voice
// numbers (low bytes 5..7, ninth bits in bits 5..7 of byte 4) renumbered, their
// ninth bits kept in byte 12.
void widenTo16(const std::uint8_t* in, std::uint8_t* out) {
    std::copy_n(in, 12, out);
    out[4] = in[4] & 0x1F;
    std::uint8_t ninthBits = 0;
    for (int i = 0; i < 3; ++i) {
        // With byte 4 at 0x20 and byte 5 at 0x05 the first number is 256 + 5 = 261. It is read
        // from the input, since byte 4 of the output has already lost these bits.
        const int number = in[5 + i] | ((in[4] >> (5 + i)) & 1) << 8;
        const int renumbered = renumberVoice300(number);
        out[5 + i] = static_cast<std::uint8_t>(renumbered);
        ninthBits |= static_cast<std::uint8_t>(((renumbered >> 8) & 1) << i);
    }
    // Bytes 13 to 15 of the new record are not written and keep the target's values.
    out[12] = ninthBits;
}

void fillTemplateGroups(const Placed& p, const StepSides& sides, ProgrammingImage& target) {
    const std::uint32_t size = recordSize(sides.targetRelease);
    // Groups count from 0, so the source release's group count is also the index of the first
    // group it lacks.
    const std::uint32_t firstNewGroup = recordGroupCount(sides.sourceRelease);
    const auto templates = recordTemplates30();
    for (std::uint32_t t = 0; t < templates.size(); ++t) {
        const std::uint32_t group = firstNewGroup + t;
        if (group >= recordGroupCount(sides.targetRelease))
            break;
        for (std::uint32_t r = 0; r < sides.target.counts.recordsPerGroup; ++r) {
            const std::uint32_t offset = (sides.target.firstRecordOfGroup(group) + r) * size;
            if (offset + size > p.to.length)
                continue;
            std::uint8_t* out = target.data() + p.to.address + offset;
            std::copy(templates[t].bytes.begin(), templates[t].bytes.end(), out);
            const std::uint32_t raise = templates[t].raisedByFirstBlock ? sides.target.counts.firstBlock : 0;
            // The template's own first field is the starting value, and r makes it count up. A
            // raised template starting at 1 with a first block of 8 gives 9, 10, 11; an unraised
            // one starting at 0 gives 0, 1, 2.
            write16(out, read16(out) + r + raise);
        }
    }
}

// Flag bits 0..4 of byte 4 each become a byte (13..17); the type code is remapped.
void widenTo19(const std::uint8_t* in, std::uint8_t* out) {
    // Clears the bytes the copy below does not reach; byte 18 stays 0.
    std::fill_n(out, 19, 0);
    std::copy_n(in, 13, out);
    // The flags move out of byte 4, so it is emptied: an input of 0x05 sets bytes 13 and 15 to 1.
    out[4] = 0;
    out[typeCodeByte] = typeCode30To40(in[typeCodeByte]);
    for (int bit = 0; bit < 5; ++bit)
        out[13 + bit] = (in[4] >> bit) & 1;
}

void copyRecord19(const std::uint8_t* in, std::uint8_t* out) {
    std::copy_n(in, 19, out);
    for (int b : {1, 3, 6})
        out[b] &= 0x7F;
    out[typeCodeByte] = typeCode40To50(in[typeCodeByte]);
}

// Bytes 0..1 and 2..3 are 15-bit fields: the top bit of each high byte is not data.
void repackRecord19(const std::uint8_t* in, std::uint8_t* out) {
    std::copy_n(in, 19, out);
    out[1] &= 0x7F;
    out[3] &= 0x7F;
}

// Edits the target in place, so the structure must have been copied there first.
void renumberVoiceReferences(const Placed& p, ProgrammingImage& target) {
    // Up to three references, at bytes 0, 2 and 4; a shorter structure ends the loop before a
    // partial one.
    for (std::uint32_t i = 0; i < 3 && 2 * i + 2 <= p.to.length; ++i) {
        std::uint8_t* ref = target.data() + p.to.address + 2 * i;
        write16(ref, oldLayoutMessage(read16(ref)).value_or(noVoiceReference));
    }
}

} // namespace

// Moves two ranges and leaves other numbers alone. With a first block of 8 and 20 objects becoming
// 16 and 40, numbers 9 to 11 become 17 to 19, 20 becomes 40, and 8 and 12 stay.
std::uint8_t renumberObject(std::uint8_t number, ObjectNumbering source, ObjectNumbering target) {
    if (number >= source.firstBlock + 1 && number <= source.firstBlock + 3)
        return static_cast<std::uint8_t>(number + (target.firstBlock - source.firstBlock));
    if (number >= source.objects)
        return static_cast<std::uint8_t>(number + (target.objects - source.objects));
    return number;
}

void applyMove(const Move& move, const StepSides& sides, const ProgrammingImage& source,
               ProgrammingImage& target) {
    const std::optional<Placed> placed = place(move, sides, source, target);
    if (!placed)
        return;
    const Placed& p = *placed;
    auto records = [&](std::uint32_t groups, void (*rebuild)(const std::uint8_t*, std::uint8_t*)) {
        forEachRecord(p, sides, groups, [&](std::uint32_t from, std::uint32_t to) {
            rebuild(source.data() + from, target.data() + to);
        });
    };
    // If neither side gives a numbering, both sides use this one, the differences are 0 and
    // renumberObject returns each number unchanged.
    const ObjectNumbering noChange{0, 256};
    const ObjectNumbering sourceObjects = sides.sourceObjects.value_or(noChange);
    const ObjectNumbering targetObjects = sides.targetObjects.value_or(noChange);

    switch (move.kind) {
    case Transform::Copy:
    case Transform::BlockCopy:
        copyBytes(p, source, target);
        return;
    case Transform::Bitmap:
        // The source's key count sets the limit, so keys that only the target has keep their bits.
        copyBits(p, sides.source.counts.keys, source, target);
        return;
    case Transform::DefaultText:
        writeText(p, defaultTextFor(move.to, sides.target, p.to.length), target);
        return;
    case Transform::IconDefault:
        moveIcons(move, p, source, target);
        return;
    case Transform::VoiceReferences:
        copyBytes(p, source, target);
        renumberVoiceReferences(p, target);
        return;
    case Transform::WidenTo16:
        // Only the groups the source release has; the TemplateGroups move fills the later ones.
        records(recordGroupCount(sides.sourceRelease), widenTo16);
        return;
    case Transform::TemplateGroups:
        fillTemplateGroups(p, sides, target);
        return;
    case Transform::WidenTo19:
        records(recordGroups, widenTo19);
        return;
    case Transform::RecordCopy19:
        records(recordGroups, copyRecord19);
        return;
    case Transform::RecordRepack:
        records(recordGroups, repackRecord19);
        return;
    case Transform::RecordGroupsRenumbered:
        forEachRecord(p, sides, recordGroups, [&](std::uint32_t from, std::uint32_t to) {
            std::copy_n(source.begin() + from, 19, target.begin() + to);
            // The object numbers are taken from the source record again and overwrite the two
            // bytes just copied.
            for (std::uint32_t b : objectBytes)
                target[to + b] = renumberObject(source[from + b], sourceObjects, targetObjects);
        });
        return;
    case Transform::ObjectReferences: {
        copyBytes(p, source, target);
        const std::uint32_t length = std::min(p.from.length, p.to.length);
        // Stops before a partial record at the end: in 20 bytes the references at 0 and 9 are
        // renumbered and the last two bytes are only copied.
        for (std::uint32_t at = 0; at + referenceRecordSize <= length; at += referenceRecordSize)
            target[p.to.address + at] =
                renumberObject(target[p.to.address + at], sourceObjects, targetObjects);
        return;
    }
    }
}
