/*
 * Works out where each part of the programming data lies for a model and a release. The constant
 * tables hold addresses, a model's counts supply most of the lengths, and PanelLayout joins the
 * two: regions gives the coarse areas of a release, and structure narrows them to single items,
 * taking some addresses from layoutEntry instead. A zero address in the tables stands for
 * something the model or release does not have, and the helpers turn it into an empty region or no
 * value. buildPanelLayout makes independent layouts, while currentPanelLayout is one shared object
 * that matchPanelLayout replaces.
 */
#include "panel/panel_layout.h"

#include "panel/panel_tables.h"

namespace {

// Zero can serve as the mark for absence because only the main area begins at address 0, and its
// start is not stored in the table.
constexpr PerModel absent{0, 0, 0, 0};

// The initialisers are positional, so the numbers have to follow the declaration order of
// LayoutCounts.
constexpr LayoutCounts counts701{30, 50, 10, 40, 20, 5, 500, 53, 1};
constexpr LayoutCounts counts702{30, 50, 20, 70, 40, 5, 500, 54, 1};
constexpr LayoutCounts counts703{50, 100, 50, 130, 100, 10, 500, 58, 2};
constexpr LayoutCounts counts704{100, 150, 100, 240, 200, 15, 1000, 64, 3};

// The region rows of one release; lengths that depend on the counts are computed.
struct RegionRow {
    // The main area starts at 0, so its end is also its length. A zero here marks the whole
    // release as missing for that model, which is what hasRelease tests.
    PerModel mainEnd;
    PerModel area2Start;
    PerModel area2Length;
    // Kept as start and end, unlike area2, which is kept as start and length; startEnd does the
    // subtraction.
    PerModel rangeStart;
    PerModel rangeEnd;
    PerModel iconTable;
    PerModel records195; // absent before 3.0
    PerModel word1;      // absent before 3.0
    PerModel records4;   // 5.0 and 5.1 only
    PerModel counterBank0;
    PerModel counterBank255; // absent before 4.0
    PerModel codeArea;       // 1.0 and 2.x only
    PerModel keyArea;        // 1.0 and 2.x only
};

// Shared by the rows for 4.0, 5.0 and 5.1, so a change here alters all three.
constexpr PerModel area2Length40{0xCB0, 0xE50, 0x1850, 0x27F0};

// Values for 701, 702, 703, 704; the 701 has no release-1.0 layout.
constexpr RegionRow regionRows[dataReleaseCount] = {
    // 1.0
    {{0, 0x2125, 0x3CC7, 0x6A5B},
     {0, 0x6A80, 0x6A80, 0x6A80},
     {0, 0xCE0, 0x16E0, 0x25E0},
     {0, 0xCE50, 0xCE50, 0xCE50},
     {0, 0xDA3C, 0xDC44, 0xDE83},
     {0, 0xDF00, 0xDF00, 0xDF00},
     absent,
     absent,
     absent,
     {0, 0x0D1A, 0x0D1A, 0x0D1A},
     absent,
     {0, 0x15AC, 0x2812, 0x42F2},
     {0, 0x1F34, 0x3A94, 0x6494}},
    // 2.x
    {{0x1EDD, 0x22BE, 0x3FC9, 0x6EF0},
     {0x2500, 0x2500, 0x4300, 0x7000},
     {0xB40, 0xCE0, 0x16E0, 0x25E0},
     {0x7500, 0x7500, 0x9E00, 0xD900},
     {0x807D, 0x8092, 0xAB8B, 0xE8BB},
     {0x8200, 0x8200, 0xAE00, 0xEB00},
     absent,
     absent,
     absent,
     {0x0D1A, 0x0D1A, 0x0D1A, 0x0D2A},
     absent,
     {0x121C, 0x15AC, 0x2810, 0x42F6},
     {0x1CCE, 0x207E, 0x3D08, 0x683A}},
    // 3.0
    {{0x2ABA, 0x30B7, 0x574F, 0x9B1B},
     {0x3740, 0x3740, 0x6100, 0x10000},
     {0xC60, 0xE00, 0x1800, 0x27A0},
     {0x8D00, 0x8D00, 0xC100, 0xB400},
     {0x904B, 0x9060, 0xC659, 0xBB8A},
     {0x9100, 0x9100, 0xC700, 0xBC00},
     {0x3200, 0x3200, 0x5860, 0x9E00},
     {0x9D00, 0x9D00, 0xD000, 0xC600},
     absent,
     {0x0D28, 0x0D28, 0x0D28, 0x0D28},
     absent,
     absent,
     absent},
    // 4.0
    {{0x36CD, 0x3D9C, 0x6E52, 0xBE58},
     {0x7920, 0x7920, 0x7920, 0x10000},
     area2Length40,
     {0xDE20, 0xDE20, 0xDE20, 0xC300},
     {0xE2B9, 0xE2F1, 0xE5B7, 0xCDEF},
     {0xE610, 0xE610, 0xE610, 0xCF00},
     {0x7040, 0x7040, 0x7040, 0x18000},
     {0xEE58, 0xEE58, 0xEE58, 0xD900},
     absent,
     {0x0D36, 0x0D2E, 0x0D2E, 0x0D2E},
     {0xE1F8, 0xE20A, 0xE3FC, 0xCB00},
     absent,
     absent},
    // 5.0
    {{0x37FF, 0x3ECE, 0x6F7F, 0xC098},
     {0x7D00, 0x7D00, 0x7D00, 0x10000},
     area2Length40,
     {0xDE20, 0xDE20, 0xDB80, 0xCA00},
     {0xE459, 0xE491, 0xE57F, 0xD81F},
     {0xE610, 0xE610, 0xE610, 0xDF00},
     {0x7440, 0x7440, 0x7440, 0x18000},
     {0xEE58, 0xEE58, 0xEE58, 0x19000},
     {0x7000, 0x7000, 0xC000, 0xDA80},
     {0x0D36, 0x0D32, 0x0D32, 0x0D32},
     {0xE313, 0xE325, 0xE31E, 0xD46A},
     absent,
     absent},
    // 5.1
    {{0x3F3E, 0x460D, 0x76D2, 0xC81D},
     {0x8100, 0x8100, 0x8100, 0x10000},
     area2Length40,
     {0x5900, 0x5900, 0xCB00, 0xD380},
     {0x60B3, 0x6109, 0xD70A, 0xE549},
     {0xE610, 0xE610, 0xE610, 0xE600},
     {0x7740, 0x7740, 0x7740, 0x18000},
     {0xEE58, 0xEE58, 0xEE58, 0x19000},
     {0x5000, 0x5000, 0xC300, 0xCF00},
     {0x0D36, 0x0D36, 0x0D36, 0x0D36},
     {0x5DF3, 0x5E05, 0xD29E, 0xDDEA},
     absent,
     absent},
};

constexpr PerModel marker51Address{0x29AF, 0x300D, 0x5222, 0x8ACB};
// One address serves every model that has release 1.0, so this and the next need no PerModel.
constexpr Region block36Of10{0xE734, 36};
constexpr Region field1Of10{0x6A60, 1};

// The 8-byte table of release 2.x; it stays at this address in every layout.
constexpr PerModel table8Address{0x0E10, 0x1068, 0x1F2C, 0x3408};

// The fields of release 5.0 that release 5.1 keeps elsewhere.
constexpr PerModel field70Of50{0x3165, 0x3802, 0x647B, 0xB102};
constexpr PerModel field16Of50{0x321C, 0x38EB, 0x65DC, 0xB335};
// Lies directly behind the 16 bytes before it: on the 701, 0x321C + 16 = 0x322C, and the two-byte
// field follows 8 later at 0x3234. The 5.1 addresses below keep the same spacing.
constexpr PerModel field8Of50{0x322C, 0x38FB, 0x65EC, 0xB345};
constexpr PerModel field2Of50{0x3234, 0x3903, 0x65F4, 0xB34D};
constexpr PerModel field70Of51{0x3643, 0x3CE0, 0x696D, 0xB626};
constexpr PerModel field16Of51{0x370D, 0x3DDC, 0x6AE1, 0xB86C};
constexpr PerModel field8Of51{0x371D, 0x3DEC, 0x6AF1, 0xB87C};
constexpr PerModel field2Of51{0x3725, 0x3DF4, 0x6AF9, 0xB884};
// Only these lengths differ by model; the filler's address is computed from field2Of51.
constexpr PerModel fillerDLength{3, 3, 6, 8};

constexpr std::uint32_t field70Length = 70;
constexpr std::uint32_t block50Length = 50;
constexpr std::uint32_t textLength = 16;
constexpr std::uint32_t wordLength = 2;

// The enumerator's value is used directly as an index into regionRows and layoutEntry, and atLeast
// compares by it, so the enumerators must stay in ascending release order without gaps.
int releaseIndexOf(DataRelease release) {
    return static_cast<int>(release);
}

bool atLeast(DataRelease release, DataRelease first) {
    return releaseIndexOf(release) >= releaseIndexOf(first);
}

Region startEnd(std::uint32_t start, std::uint32_t end) {
    // Two zeros, or an end that is not beyond the start, give an empty region; the unsigned
    // subtraction would otherwise wrap round to a huge length.
    return end > start ? Region{start, end - start} : Region{};
}

// An absent address must not yield a region at 0, where the main area lies, even though the length
// computed from the counts is not zero.
Region sized(std::uint32_t address, std::uint32_t length) {
    return address != 0 ? Region{address, length} : Region{};
}

std::uint32_t keyBitBytes(std::uint32_t keys) {
    // Always one byte more than the whole eighths: 50 keys give 6 + 1 = 7 bytes, and 40 keys give
    // 6, although 5 would hold their bits.
    return keys / 8 + 1;
}

} // namespace

std::optional<DataRelease> dataReleaseOf(std::string_view releaseText) {
    const std::optional<PanelRelease> known = releaseOf(releaseText);
    if (!known)
        return std::nullopt;
    // The cast relies on the release table numbering its entries as DataRelease does.
    return static_cast<DataRelease>(known->index);
}

std::uint32_t PerModel::of(int modelIndex) const {
    // The index order is 702, 703, 704, 701, whereas the tables list the 701 first. An index
    // outside 0 to 2 lands on the 701, so callers have to check the range beforehand, as
    // buildPanelLayout does.
    switch (modelIndex) {
    case 0:
        return m702;
    case 1:
        return m703;
    case 2:
        return m704;
    default:
        return m701;
    }
}

std::uint32_t recordSize(DataRelease release) {
    // Three sizes exist: 12 bytes for 1.0 and 2.x, 16 for 3.0, and 19 from 4.0 on.
    if (atLeast(release, DataRelease::R40))
        return 19;
    return release == DataRelease::R30 ? 16 : 12;
}

std::uint32_t recordGroupCount(DataRelease release) {
    return atLeast(release, DataRelease::R30) ? recordGroups : recordGroupsBefore30;
}

bool PanelLayout::hasRelease(DataRelease release) const {
    // In the table this is false for one pair only, the 701 with release 1.0.
    return regionRows[releaseIndexOf(release)].mainEnd.of(modelIndex) != 0;
}

ReleaseRegions PanelLayout::regions(DataRelease release) const {
    ReleaseRegions r;
    // The caller gets default regions, not an error, so it has to ask hasRelease if the difference
    // matters.
    if (!hasRelease(release))
        return r;
    const RegionRow& row = regionRows[releaseIndexOf(release)];
    const int m = modelIndex;
    r.main = {0, row.mainEnd.of(m)};
    r.area2 = {row.area2Start.of(m), row.area2Length.of(m)};
    // Two entries more than the count are included: 30 codes make 32 * 6 = 192 bytes, while
    // Structure::Codes covers just 30 * 6 = 180.
    r.codes = sized(row.codeArea.of(m), (counts.codes + 2) * 6);
    r.range = startEnd(row.rangeStart.of(m), row.rangeEnd.of(m));
    r.keys = sized(row.keyArea.of(m), counts.keys * 4);
    r.iconTable = {row.iconTable.of(m), iconTableSize};
    r.records195 = sized(row.records195.of(m), counts.records195 * 195);
    r.word1 = sized(row.word1.of(m), wordLength);
    // The second word and the 9-byte records have no table rows, because they follow the first
    // word directly. On a 701 with 5.1 they start at 0xEE58, 0xEE5A and 0xEE5C.
    if (r.word1.present()) {
        r.word2 = {r.word1.address + wordLength, wordLength};
        r.records9 = {r.word1.address + 2 * wordLength, counts.records9 * 9};
    }
    // The length follows counts.objects, so a layout whose counts were replaced, as convertModel
    // does, gives a different length at the same address.
    r.records4 = sized(row.records4.of(m), counts.objects * 4);
    if (release == DataRelease::R10) {
        r.block36 = block36Of10;
        r.field1 = field1Of10;
    }
    r.counterBank0 = static_cast<std::uint16_t>(row.counterBank0.of(m));
    // Left at its default when the table holds zero, so that 0 is not taken for a real counter
    // address.
    if (row.counterBank255.of(m) != 0)
        r.counterBank255 = row.counterBank255.of(m);
    return r;
}

std::uint32_t PanelLayout::marker51() const {
    return marker51Address.of(modelIndex);
}

std::optional<Region> PanelLayout::structure(Structure s, DataRelease release) const {
    if (!hasRelease(release))
        return std::nullopt;
    const int m = modelIndex;
    const int r = releaseIndexOf(release);
    const ReleaseRegions regs = regions(release);
    // From 2.x on, three items are packed behind this table: 36 bytes at its end, one byte at +36
    // and 16 characters at +37. Changing table8Records therefore moves them all.
    const std::uint32_t table8End = table8Address.of(m) + counts.table8Records * 8;
    const bool from50 = atLeast(release, DataRelease::R50);
    // Looks up the address by model and release in the panel tables. Both noLayoutAddress and 0
    // count as absent there, so neither can end up as the start of a region.
    auto table = [&](int t, std::uint32_t length) -> std::optional<Region> {
        const std::uint16_t address = layoutEntry(t, m, r);
        if (address == noLayoutAddress || address == 0)
            return std::nullopt;
        return Region{address, length};
    };
    // The region is computed before the condition is tested, which does no harm since it is plain
    // arithmetic; the condition alone decides whether it is handed out.
    auto when = [](bool present, Region region) -> std::optional<Region> {
        return present ? std::optional<Region>(region) : std::nullopt;
    };
    switch (s) {
    case Structure::HeadBlock:
        // Everything in front of the 8-byte table, so its length is that table's address.
        return Region{0, table8Address.of(m)};
    case Structure::Table8:
        return Region{table8Address.of(m), counts.table8Records * 8};
    case Structure::Codes:
        return table(LayoutTable::codesAndKeys17, counts.codes * 6);
    case Structure::Keys:
        return table(LayoutTable::codesAndKeys18, counts.keys * 4);
    case Structure::KeyBits1:
        return table(LayoutTable::codesAndKeys19, keyBitBytes(counts.keys));
    case Structure::KeyBits2:
        return table(LayoutTable::codesAndKeys20, keyBitBytes(counts.keys));
    case Structure::Records:
        // The length is computed from the counts and covers the records alone. It does not use
        // area2's stored length, which is a separate figure from the table.
        return Region{regs.area2.address,
                      recordGroupCount(release) * counts.recordsPerGroup * recordSize(release)};
    case Structure::IconTable:
        return regs.iconTable;
    case Structure::Records195:
        return when(regs.records195.present(), regs.records195);
    case Structure::Words:
        // Joins word1 and word2 into one region of 4 bytes.
        return when(regs.word1.present(), Region{regs.word1.address, 2 * wordLength});
    case Structure::Records9:
        return when(regs.records9.present(), regs.records9);
    case Structure::Records4:
        return when(regs.records4.present(), regs.records4);
    case Structure::Field70:
        // Releases before 5.0 are filtered out by from50, so the choice here is between 5.0 and
        // 5.1 only.
        return when(from50,
                    Region{(release == DataRelease::R50 ? field70Of50 : field70Of51).of(m), field70Length});
    case Structure::FirmwareLabel:
        return when(from50,
                    Region{(release == DataRelease::R50 ? field16Of50 : field16Of51).of(m), textLength});
    case Structure::Field8:
        return when(from50, Region{(release == DataRelease::R50 ? field8Of50 : field8Of51).of(m), 8});
    case Structure::Field2:
        return when(from50, Region{(release == DataRelease::R50 ? field2Of50 : field2Of51).of(m), 2});
    // Begins right behind the 70 bytes of Field70 in both releases: on a 701 with 5.0 that is
    // 0x3165 + 70 = 0x31AB.
    case Structure::Block50:
        return when(from50,
                    Region{(release == DataRelease::R50 ? field70Of50 : field70Of51).of(m) + field70Length,
                           block50Length});
    // The two titles and the filler follow the two-byte field without gaps. On the 701 that field
    // is at 0x3725, so they start at 0x3727, 0x3737 and 0x3747.
    case Structure::Title1:
        return when(release == DataRelease::R51, Region{field2Of51.of(m) + 2, textLength});
    case Structure::Title2:
        return when(release == DataRelease::R51, Region{field2Of51.of(m) + 2 + textLength, textLength});
    case Structure::FillerD:
        return when(release == DataRelease::R51,
                    Region{field2Of51.of(m) + 2 + 2 * textLength, fillerDLength.of(m)});
    // Release 1.0 keeps this block and the next field at fixed addresses; later releases have them
    // behind the 8-byte table.
    case Structure::Block36:
        return release == DataRelease::R10 ? regs.block36 : Region{table8End, 36};
    case Structure::Field1:
        return release == DataRelease::R10 ? regs.field1 : Region{table8End + 36, 1};
    // Despite the name this exists in every release from 2.x on, not in 2.x alone.
    case Structure::TextField2x:
        return when(release != DataRelease::R10, Region{table8End + 37, textLength});
    }
    // Reached only by a value that none of the cases lists.
    return std::nullopt;
}

std::optional<PanelLayout> buildPanelLayout(int modelIndex) {
    // Ordered by model index, so the 701 comes last here although its counts are defined first.
    static constexpr LayoutCounts byModelIndex[panelModelCount] = {counts702, counts703, counts704,
                                                                   counts701};
    // Also catches the -1 that nextModelUp gives for a missing step.
    if (modelIndex < 0 || modelIndex >= panelModelCount)
        return std::nullopt;
    return PanelLayout{modelIndex, byModelIndex[modelIndex]};
}

PanelLayout& currentPanelLayout() {
    // Starts as a 702 until matchPanelLayout succeeds. Index 0 is in range, so the dereference
    // always finds a value.
    static PanelLayout layout = *buildPanelLayout(0);
    return layout;
}

bool matchPanelLayout(int modelIndex) {
    const std::optional<PanelLayout> layout = buildPanelLayout(modelIndex);
    if (!layout)
        return false;
    // Assigns into the shared object, so references obtained earlier see the new model at once. An
    // invalid index returns before this and leaves the former layout in force.
    currentPanelLayout() = *layout;
    return true;
}
