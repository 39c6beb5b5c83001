#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Where a panel keeps its programming data (bank 255) in each release's
// layout, per model: the regions the reader and the writer move, the
// structures the conversion steps move between layouts, and the model's counts.

// The six programming-data layouts; releases 2.0 and 2.1 share one.
enum class DataRelease { R10, R2x, R30, R40, R50, R51 };
inline constexpr int dataReleaseCount = 6;

// The layout of a 3-character release text, or none.
std::optional<DataRelease> dataReleaseOf(std::string_view releaseText);

// One value per model, listed as the panel tables list them: 701, 702, 703, 704.
struct PerModel {
    std::uint32_t m701, m702, m703, m704;
    // By model index (0 = 702, 1 = 703, 2 = 704, 3 = 701).
    std::uint32_t of(int modelIndex) const;
};

struct LayoutCounts {
    std::uint32_t codes;           // 6-byte code records
    std::uint32_t keys;            // 4-byte key records
    std::uint32_t firstBlock;      // T: size of the first object-number block
    std::uint32_t objects;         // O: object count, one 4-byte record each
    std::uint32_t table8Records;   // S: 8-byte records of the release-2.x table
    std::uint32_t records195;      // R
    std::uint32_t records9;        // E
    std::uint32_t optionsLength;   // the user-code options record
    std::uint32_t recordsPerGroup; // 19-byte (12-, 16-byte) records in each record group
};

// A stretch of panel memory; an absent region has length 0.
struct Region {
    std::uint32_t address = 0;
    std::uint32_t length = 0;
    bool present() const { return length != 0; }
};

// The regions of one release layout, in the order the reader visits them.
struct ReleaseRegions {
    Region main;
    Region area2;
    Region codes; // 1.0 and 2.x
    Region range;
    Region keys; // 1.0 and 2.x
    Region iconTable;
    Region records195; // 3.0 on
    Region word1;      // 3.0 on
    Region word2;      // 3.0 on
    Region records4;   // 5.0 and 5.1
    Region records9;   // 3.0 on
    Region block36;    // 1.0
    Region field1;     // 1.0
    std::uint16_t counterBank0 = 0;
    std::optional<std::uint32_t> counterBank255; // 4.0 on
};

// The structures the conversion steps move. Their addresses per release are
// panel data; a structure a release does not have has no address there.
enum class Structure {
    HeadBlock,     // options from address 0 up to the 8-byte table
    Table8,        // S records of 8 bytes (fixed by the 2.x fix)
    Codes,         // code records
    Keys,          // key records
    KeyBits1,      // one bit per key
    KeyBits2,      // one bit per key
    Records,       // the record groups: 12-byte (1.0, 2.x), 16-byte (3.0), 19-byte records
    IconTable,     // 50 icon records of 42 bytes
    Records195,    // R records of 195 bytes
    Words,         // word 1 and word 2
    Records9,      // E records of 9 bytes
    Records4,      // O records of 4 bytes, one per object
    Field70,       // 70 bytes
    FirmwareLabel, // 16 bytes: "5.00 " and the model code (5.0), kept in 5.1
    Field8,        // 8 bytes
    Field2,        // 2 bytes
    Block50,       // 50 bytes
    Title1,        // 16-character title (5.1)
    Title2,        // 16-character title (5.1)
    FillerD,       // 3, 3, 6 or 8 bytes of 'D' (5.1)
    Block36,       // 36 bytes holding three 16-bit voice-message references (1.0, 2.x)
    Field1,        // 1 byte (1.0, 2.x)
    TextField2x,   // 16 bytes of text new in 2.x
};

inline constexpr std::uint32_t iconRecordSize = 42;
inline constexpr std::uint32_t iconRecordCount = 50;
inline constexpr std::uint32_t iconTableSize = iconRecordSize * iconRecordCount;
inline constexpr std::uint32_t recordGroupsBefore30 = 58; // 12-byte record groups of 1.0 and 2.x
inline constexpr std::uint32_t recordGroups = 64;         // from 3.0 on
inline constexpr std::uint8_t marker51Value = 0x3C;

// The record size of the Records structure in a release: 12, 16 or 19 bytes.
std::uint32_t recordSize(DataRelease release);
// Record groups in a release: 58 before 3.0, then 64.
std::uint32_t recordGroupCount(DataRelease release);

struct PanelLayout {
    int modelIndex = 0;
    LayoutCounts counts{};

    // False for a 701 at 1.0: that model has no release-1.0 layout.
    bool hasRelease(DataRelease release) const;
    ReleaseRegions regions(DataRelease release) const;
    // The byte set to 0x3C before the 5.1 data are written.
    std::uint32_t marker51() const;
    // The structure's address and length in a release; nullopt when the release has none.
    std::optional<Region> structure(Structure s, DataRelease release) const;
    // First record index of each record group (the record-group index table).
    std::uint32_t firstRecordOfGroup(std::uint32_t group) const { return group * counts.recordsPerGroup; }
};

// The model's layout with its full counts; nullopt outside model index 0..3.
std::optional<PanelLayout> buildPanelLayout(int modelIndex);

// The layout of the model last matched, kept program-wide: the restore of
// codes and keys lowers its counts until the next model match builds it again.
PanelLayout& currentPanelLayout();
// Builds the model's layout into currentPanelLayout(); false outside 0..3.
bool matchPanelLayout(int modelIndex);
