#pragma once

#include "panel/panel_layout.h"

#include <array>
#include <cstdint>
#include <span>

// The moves of the conversion steps: each takes a structure from the source
// image at its address in the older layout (or the source model's), may
// transform it, and puts it into the target image at its address in the newer
// layout (or the target model's). The tables are in conversion_tables.cpp.

enum class Transform {
    Copy,        // the bytes as they are
    BlockCopy,   // a block moved directly between the two images
    Bitmap,      // bit n of the source bitmap set or cleared in the target, for every key
    DefaultText, // a fixed text written into the target: the title, the firmware label, 'D' fillers
    IconDefault, // the icon table moved whole, then one record set to the catalogue's
    // 1.0 to 2.0: three 16-bit voice-message references renumbered through the old-layout map
    VoiceReferences,
    // 2.x to 3.0: 12-byte records become 16-byte records, their 9-bit voice numbers renumbered
    WidenTo16,
    // 2.x to 3.0: the record groups new in 3.0 filled from the six templates
    TemplateGroups,
    // 3.0 to 4.0: 16-byte records become 19-byte records, flags spread, type code remapped
    WidenTo19,
    // 4.0 to 5.0: 19-byte records copied with bit 7 of bytes 1, 3 and 6 cleared, type code remapped
    RecordCopy19,
    // 5.0 to 5.1: 19-byte records re-packed group by group, 15-bit fields masked
    RecordRepack,
    // model steps: 19-byte records moved group by group, object numbers in bytes 10 and 11 renumbered
    RecordGroupsRenumbered,
    // model steps: records whose first byte is an object reference, renumbered
    ObjectReferences,
};

// When the icon record of an IconDefault move is replaced.
enum class IconRule { Always, WhenBitmapEmpty };

struct Move {
    Transform kind;
    Structure from;
    Structure to;
    int iconRecord = -1; // IconDefault: the record set to the catalogue's
    IconRule iconRule = IconRule::Always;
};

// The release steps, oldest first.
enum class ReleaseStep { From10To20, From2xTo30, From30To40, From40To50, From50To51 };

std::span<const Move> releaseStepMoves(ReleaseStep step);
// The moves of every model step (701 to 702, 702 to 703, 703 to 704).
std::span<const Move> modelStepMoves();

// The 8-bit type codes of the record steps.
std::uint8_t typeCode30To40(std::uint8_t code);
std::uint8_t typeCode40To50(std::uint8_t code);

// The six 16-byte templates of the record groups new in 3.0, and whether the
// group's first field is raised by T.
struct RecordTemplate {
    std::array<std::uint8_t, 16> bytes;
    bool raisedByFirstBlock;
};
std::span<const RecordTemplate> recordTemplates30();

// The 16-character title the 5.0 to 5.1 step writes.
inline constexpr char defaultTitle[] = "CorvaneVestaline";
