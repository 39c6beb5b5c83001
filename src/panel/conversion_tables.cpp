// The conversion steps as data: one move list per release step and one for
// the model steps, the type-code maps and the record templates. Rows not
// fixed by the panels' documentation (structures other than the region rows,
// the code and key tables and the 5.0 fields kept by 5.1) are this program's
// reading of the layouts; keep them here, in one place, when they change.
#include "panel/conversion_moves.h"

namespace {

using S = Structure;
using T = Transform;

// The records keep their form in this step; only the references in Block36 are renumbered.
// TextField2x has no special case in defaultTextFor, so it is filled with 'D' over its whole
// length.
constexpr Move from10To20[] = {
    {T::Copy, S::HeadBlock, S::HeadBlock},
    {T::Copy, S::Table8, S::Table8},
    {T::Copy, S::Codes, S::Codes},
    {T::Copy, S::Keys, S::Keys},
    {T::Copy, S::KeyBits1, S::KeyBits1},
    {T::Copy, S::KeyBits2, S::KeyBits2},
    {T::Copy, S::Records, S::Records},
    {T::Copy, S::IconTable, S::IconTable},
    {T::VoiceReferences, S::Block36, S::Block36},
    {T::Copy, S::Field1, S::Field1},
    {T::DefaultText, S::TextField2x, S::TextField2x},
};

// WidenTo16 and TemplateGroups both write to Records but share no group: the first covers the
// groups of the source release, the second starts at the group after them. Icon record 47 is
// replaced whatever the source held. TextField2x is copied here, not filled as in the step before.
constexpr Move from2xTo30[] = {
    {T::Copy, S::HeadBlock, S::HeadBlock},
    {T::Copy, S::Table8, S::Table8},
    {T::Copy, S::Codes, S::Codes},
    {T::Copy, S::Keys, S::Keys},
    {T::Copy, S::KeyBits1, S::KeyBits1},
    {T::Copy, S::KeyBits2, S::KeyBits2},
    {T::WidenTo16, S::Records, S::Records},
    {T::TemplateGroups, S::Records, S::Records},
    {T::IconDefault, S::IconTable, S::IconTable, 47, IconRule::Always},
    {T::Copy, S::Block36, S::Block36},
    {T::Copy, S::Field1, S::Field1},
    {T::Copy, S::TextField2x, S::TextField2x},
};

// Only Records changes form here. Records195, Words and Records9 join the list with this step, and
// the icon table is copied without replacing a record.
constexpr Move from30To40[] = {
    {T::Copy, S::HeadBlock, S::HeadBlock},   {T::Copy, S::Table8, S::Table8},
    {T::Copy, S::Codes, S::Codes},           {T::Copy, S::Keys, S::Keys},
    {T::Copy, S::KeyBits1, S::KeyBits1},     {T::Copy, S::KeyBits2, S::KeyBits2},
    {T::WidenTo19, S::Records, S::Records},  {T::Copy, S::IconTable, S::IconTable},
    {T::Copy, S::Records195, S::Records195}, {T::Copy, S::Words, S::Words},
    {T::Copy, S::Records9, S::Records9},     {T::Copy, S::Block36, S::Block36},
    {T::Copy, S::Field1, S::Field1},         {T::Copy, S::TextField2x, S::TextField2x},
};

// Icon record 48 is replaced only if its bitmap in the source is empty, so an icon already drawn
// there is kept. FirmwareLabel is built from the target's model code and not read from the source.
constexpr Move from40To50[] = {
    {T::Copy, S::HeadBlock, S::HeadBlock},
    {T::Copy, S::Table8, S::Table8},
    {T::Copy, S::Codes, S::Codes},
    {T::Copy, S::Keys, S::Keys},
    {T::Copy, S::KeyBits1, S::KeyBits1},
    {T::Copy, S::KeyBits2, S::KeyBits2},
    {T::RecordCopy19, S::Records, S::Records},
    {T::IconDefault, S::IconTable, S::IconTable, 48, IconRule::WhenBitmapEmpty},
    {T::Copy, S::Records195, S::Records195},
    {T::Copy, S::Words, S::Words},
    {T::Copy, S::Records9, S::Records9},
    {T::DefaultText, S::FirmwareLabel, S::FirmwareLabel},
    {T::Copy, S::Block36, S::Block36},
    {T::Copy, S::Field1, S::Field1},
    {T::Copy, S::TextField2x, S::TextField2x},
};

// The key bitmaps go bit by bit here, limited to the source's key count, so target bits beyond it
// keep their values. Icon record 49 follows the same rule as 48 in the step before. Title1, Title2
// and FillerD are written as default texts and need no source structure.
constexpr Move from50To51[] = {
    {T::Copy, S::HeadBlock, S::HeadBlock},
    {T::Copy, S::Table8, S::Table8},
    {T::Copy, S::Codes, S::Codes},
    {T::Copy, S::Keys, S::Keys},
    {T::Bitmap, S::KeyBits1, S::KeyBits1},
    {T::Bitmap, S::KeyBits2, S::KeyBits2},
    {T::RecordRepack, S::Records, S::Records},
    {T::IconDefault, S::IconTable, S::IconTable, 49, IconRule::WhenBitmapEmpty},
    {T::Copy, S::Records195, S::Records195},
    {T::Copy, S::Words, S::Words},
    {T::Copy, S::Records9, S::Records9},
    {T::BlockCopy, S::Records4, S::Records4},
    {T::BlockCopy, S::Block50, S::Block50},
    {T::Copy, S::Field70, S::Field70},
    {T::Copy, S::FirmwareLabel, S::FirmwareLabel},
    {T::Copy, S::Field8, S::Field8},
    {T::Copy, S::Field2, S::Field2},
    {T::DefaultText, S::Title1, S::Title1},
    {T::DefaultText, S::Title2, S::Title2},
    {T::DefaultText, S::FillerD, S::FillerD},
    {T::Copy, S::Block36, S::Block36},
    {T::Copy, S::Field1, S::Field1},
    {T::Copy, S::TextField2x, S::TextField2x},
};

// The firmware label names the panel's own model: a model step leaves the new panel's.
constexpr Move modelStep[] = {
    {T::Copy, S::HeadBlock, S::HeadBlock},
    {T::Copy, S::Table8, S::Table8},
    {T::Copy, S::Codes, S::Codes},
    {T::Copy, S::Keys, S::Keys},
    {T::Bitmap, S::KeyBits1, S::KeyBits1},
    {T::Bitmap, S::KeyBits2, S::KeyBits2},
    {T::RecordGroupsRenumbered, S::Records, S::Records},
    {T::Copy, S::IconTable, S::IconTable},
    {T::Copy, S::Records195, S::Records195},
    {T::Copy, S::Words, S::Words},
    {T::ObjectReferences, S::Records9, S::Records9},
    {T::BlockCopy, S::Records4, S::Records4},
    {T::BlockCopy, S::Block50, S::Block50},
    {T::Copy, S::Field70, S::Field70},
    {T::Copy, S::Field8, S::Field8},
    {T::Copy, S::Field2, S::Field2},
    {T::Copy, S::Title1, S::Title1},
    {T::Copy, S::Title2, S::Title2},
    {T::Copy, S::FillerD, S::FillerD},
    {T::Copy, S::Block36, S::Block36},
    {T::Copy, S::Field1, S::Field1},
    {T::Copy, S::TextField2x, S::TextField2x},
};

// Byte 0 and 1: the first field (16-bit, counting up record by record).
constexpr RecordTemplate templates30[] = {
    {{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
    {{0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
    {{0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false},
    {{0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false},
    {{0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false},
    {{0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false},
};

} // namespace

// The spans point into the constant arrays above, so they stay valid for the whole run and callers
// need not copy them.
std::span<const Move> releaseStepMoves(ReleaseStep step) {
    switch (step) {
    case ReleaseStep::From10To20:
        return from10To20;
    case ReleaseStep::From2xTo30:
        return from2xTo30;
    case ReleaseStep::From30To40:
        return from30To40;
    case ReleaseStep::From40To50:
        return from40To50;
    case ReleaseStep::From50To51:
        return from50To51;
    }
    // Reached only by a value outside the enumerators; the empty span means no moves.
    return {};
}

// One list serves each pair of models: the differences in addresses, counts and object numbering
// come from the StepSides handed to applyMove.
std::span<const Move> modelStepMoves() {
    return modelStep;
}

// Order matters: template 0 fills the first group that the source release lacks, template 1 the
// next, and so on.
std::span<const RecordTemplate> recordTemplates30() {
    return templates30;
}

// Each range is shifted by a fixed amount, which leaves gaps in the new numbering. The tests run
// upwards and each relies on the ones before having returned, so a new range must be inserted in
// order.
std::uint8_t typeCode30To40(std::uint8_t code) {
    // 18 stays 18, while 19 becomes 20: no code maps to 19.
    if (code < 19)
        return code;
    if (code <= 28)
        return static_cast<std::uint8_t>(code + 1);
    // 29 becomes 31 and 39 becomes 41.
    if (code <= 39)
        return static_cast<std::uint8_t>(code + 2);
    // 40 becomes 46, which leaves 42 to 45 without a source code.
    if (code <= 43)
        return static_cast<std::uint8_t>(code + 6);
    // 44 becomes 52 and 49 becomes 57; from 50 on the shift is 9, so 50 becomes 59.
    if (code <= 49)
        return static_cast<std::uint8_t>(code + 8);
    return static_cast<std::uint8_t>(code + 9);
}

// Works on codes already in the 4.0 numbering, so a 3.0 code must pass through typeCode30To40
// first: 3.0 code 40 becomes 46 there and 49 here.
std::uint8_t typeCode40To50(std::uint8_t code) {
    if (code <= 42)
        return code;
    // 43 becomes 46 and 47 becomes 50; 48 falls to the next range and becomes 52.
    if (code <= 47)
        return static_cast<std::uint8_t>(code + 3);
    if (code <= 62)
        return static_cast<std::uint8_t>(code + 4);
    return static_cast<std::uint8_t>(code + 3);
}
