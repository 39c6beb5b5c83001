// Each release step as a pure function on images: the rows the panels'
// documentation fixes and one row per transform kind.
#include "panel/conversion_moves.h"
#include "panel/release_steps.h"

#include "image_fixture.h"
#include "images/catalogue.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace {

// Tests that loop over this array use the loop position to pick a column from their own per-model
// tables, so the order 701, 702, 703, 704 has to match those columns. The position is not the
// model index: position 0 holds index 3.
constexpr int allModels[] = {model701, model702, model703, model704};

Bytes iconRecord(int record) {
    const FirmwareImage r = IconTable.window(record * iconRecordSize, iconRecordSize);
    return Bytes(r.begin(), r.end());
}

// An icon table whose records are all distinct and non-empty.
Bytes iconTable() {
    return counting(iconTableSize, 3);
}

// Record length depends on the release: 12 bytes at 2.x, 16 at 3.0 and 19 from 4.0 on. The size
// must therefore come from the same release as the start address.
std::uint32_t recordAddress(int model, DataRelease release, std::uint32_t index) {
    return structureAt(model, Structure::Records, release).address + index * recordSize(release);
}

} // namespace

// Old and new address per model (701, 702, 703, 704) of the fields 5.1 keeps elsewhere.
TEST(Step50To51, FieldsKeptAtTheirNewAddresses) {
    struct Field {
        std::uint32_t length;
        std::array<std::uint32_t, 4> from;
        std::array<std::uint32_t, 4> to;
    };
    const Field fields[] = {
        {2, {0x3234, 0x3903, 0x65F4, 0xB34D}, {0x3725, 0x3DF4, 0x6AF9, 0xB884}},
        {70, {0x3165, 0x3802, 0x647B, 0xB102}, {0x3643, 0x3CE0, 0x696D, 0xB626}},
        {16, {0x321C, 0x38EB, 0x65DC, 0xB335}, {0x370D, 0x3DDC, 0x6AE1, 0xB86C}},
        {8, {0x322C, 0x38FB, 0x65EC, 0xB345}, {0x371D, 0x3DEC, 0x6AF1, 0xB87C}},
    };
    for (std::size_t m = 0; m < 4; ++m) {
        const int model = allModels[m];
        ProgrammingImage source = emptyProgrammingImage();
        // All four fields go into one image, so a single conversion is checked against each of
        // them. The length also serves as the first fill value, which gives every field its own
        // pattern and exposes a field copied from another's address.
        for (const Field& f : fields)
            put(source, f.from[m], counting(f.length, static_cast<std::uint8_t>(f.length)));
        const ProgrammingImage target = convertReleaseStep(ReleaseStep::From50To51, source, layoutOf(model));
        for (const Field& f : fields) {
            SCOPED_TRACE(testing::Message() << "model index " << model << " field of " << f.length);
            EXPECT_EQ(at(target, f.to[m], f.length), counting(f.length, static_cast<std::uint8_t>(f.length)));
        }
    }
}

TEST(Step50To51, RecordGroupsRepackedWith15BitFields) {
    const PanelLayout layout = layoutOf(model703);
    ProgrammingImage source = emptyProgrammingImage();
    const std::uint32_t records = recordGroups * layout.counts.recordsPerGroup;
    // Bytes 0 to 3 hold two words, low byte first, and the step clears the top bit of each, so
    // 0xFFFF becomes 0x7FFF, stored as 0xFF 0x7F. Byte 8 carries the low eight bits of the
    // record's index, so a record that lands in the wrong place shows. The remaining bytes must
    // pass through unchanged.
    for (std::uint32_t i = 0; i < records; ++i)
        put(source, recordAddress(model703, DataRelease::R50, i),
            {0xFF, 0xFF, 0xFF, 0xFF, 0x9A, 0xBB, 0xCC, 0, static_cast<std::uint8_t>(i), 0, 0x80, 0x81, 0, 0,
             0, 0, 0, 0, 0xEE});
    const ProgrammingImage target = convertReleaseStep(ReleaseStep::From50To51, source, layout);
    // The second record belongs to the first group too, as the 703 has two per group, and the last
    // one shows that the loop reaches the end of the table.
    for (std::uint32_t i : {0u, 1u, records - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(target, recordAddress(model703, DataRelease::R51, i), 19),
                  (Bytes{0xFF, 0x7F, 0xFF, 0x7F, 0x9A, 0xBB, 0xCC, 0, static_cast<std::uint8_t>(i), 0, 0x80,
                         0x81, 0, 0, 0, 0, 0, 0, 0xEE}));
    }
    EXPECT_EQ(recordAddress(model703, DataRelease::R51, 0), 0x8100u);
}

TEST(Step50To51, KeyBitsCopiedBitByBitUpToTheKeyCount) {
    const PanelLayout layout = layoutOf(model702); // 50 keys: 7 bytes, bits 50..55 are not keys
    ProgrammingImage source = emptyProgrammingImage();
    // The last byte covers bits 48 to 55, but the keys end at bit 49. Of its 0xFF only the two
    // lowest bits are copied, giving 0x03; a plain copy of the seven bytes would bring the other
    // six along.
    put(source, structureAt(model702, Structure::KeyBits1, DataRelease::R50).address,
        {0x81, 0x00, 0xFF, 0x10, 0x00, 0x00, 0xFF});
    const ProgrammingImage target = convertReleaseStep(ReleaseStep::From50To51, source, layout);
    EXPECT_EQ(at(target, structureAt(model702, Structure::KeyBits1, DataRelease::R51).address, 7),
              (Bytes{0x81, 0x00, 0xFF, 0x10, 0x00, 0x00, 0x03}));
    EXPECT_EQ(structureAt(model702, Structure::KeyBits1, DataRelease::R51).address, 0x3CD5u);
}

TEST(Step50To51, TitleFillerAndBlocks) {
    const std::uint32_t fillers[] = {3, 3, 6, 8};
    for (std::size_t m = 0; m < 4; ++m) {
        const int model = allModels[m];
        SCOPED_TRACE(model);
        const PanelLayout layout = layoutOf(model);
        ProgrammingImage source = emptyProgrammingImage();
        const Region block50 = structureAt(model, Structure::Block50, DataRelease::R50);
        const Region records4 = structureAt(model, Structure::Records4, DataRelease::R50);
        put(source, block50.address, counting(50, 9));
        put(source, records4.address, counting(records4.length, 5));
        const ProgrammingImage target = convertReleaseStep(ReleaseStep::From50To51, source, layout);

        // Nothing was written to the source for the titles or the filler, so their text has to
        // come from the step itself. The two blocks below are, by contrast, moved from the source.
        EXPECT_EQ(textAt(target, structureAt(model, Structure::Title1, DataRelease::R51).address, 16),
                  defaultTitle);
        EXPECT_EQ(textAt(target, structureAt(model, Structure::Title2, DataRelease::R51).address, 16),
                  defaultTitle);
        const Region filler = structureAt(model, Structure::FillerD, DataRelease::R51);
        EXPECT_EQ(filler.length, fillers[m]);
        EXPECT_EQ(textAt(target, filler.address, filler.length), std::string(fillers[m], 'D'));
        // The byte after the filler is still 0, so the fill stops at the region's length, which
        // differs per model.
        EXPECT_EQ(target[filler.address + filler.length], 0);
        EXPECT_EQ(at(target, structureAt(model, Structure::Block50, DataRelease::R51).address, 50),
                  counting(50, 9));
        EXPECT_EQ(
            at(target, structureAt(model, Structure::Records4, DataRelease::R51).address, records4.length),
            counting(records4.length, 5));
    }
}

// Icon records 48 (4.0 to 5.0) and 49 (5.0 to 5.1): the catalogue's default
// only where the panel's bitmap is all zero; the dimension bytes do not count.
TEST(IconDefaults, EmptyBitmapGetsTheCataloguesRecord) {
    struct Row {
        ReleaseStep step;
        DataRelease from;
        DataRelease to;
        int record;
    };
    const Row rows[] = {{ReleaseStep::From40To50, DataRelease::R40, DataRelease::R50, 48},
                        {ReleaseStep::From50To51, DataRelease::R50, DataRelease::R51, 49}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        const PanelLayout layout = layoutOf(model702);
        const std::uint32_t from = structureAt(model702, Structure::IconTable, row.from).address;
        const std::uint32_t to = structureAt(model702, Structure::IconTable, row.to).address;
        const std::uint32_t offset = row.record * iconRecordSize;

        ProgrammingImage source = emptyProgrammingImage();
        put(source, from, iconTable());
        put(source, from + offset, Bytes(iconRecordSize, 0));
        // The first two bytes of an icon record are its dimensions. Setting them to 16 and 20 over
        // a zeroed bitmap makes the record non-zero as a whole, so a test for emptiness that
        // included them would wrongly keep it.
        source[from + offset] = 16;
        source[from + offset + 1] = 20;
        ProgrammingImage target = convertReleaseStep(row.step, source, layout);
        EXPECT_EQ(at(target, to + offset, iconRecordSize), iconRecord(row.record));
        // The records in front of the replaced one must arrive as they were.
        EXPECT_EQ(at(target, to, offset), at(source, from, offset));

        // The last byte is the hardest to reach: the check for an empty bitmap has to run to the
        // end of the record to see it. Once it is set, the whole record is kept, dimensions
        // included.
        source[from + offset + iconRecordSize - 1] = 1; // one bitmap byte drawn
        target = convertReleaseStep(row.step, source, layout);
        EXPECT_EQ(at(target, to + offset, iconRecordSize), at(source, from + offset, iconRecordSize));
    }
}

TEST(IconDefaults, Record47ReplacedWheneverDataPassThe2xStep) {
    ProgrammingImage source = emptyProgrammingImage();
    const std::uint32_t from = structureAt(model703, Structure::IconTable, DataRelease::R2x).address;
    const std::uint32_t to = structureAt(model703, Structure::IconTable, DataRelease::R30).address;
    put(source, from, iconTable());
    const ProgrammingImage target = convertReleaseStep(ReleaseStep::From2xTo30, source, layoutOf(model703));
    // Record 47 holds drawn data in the source and is replaced all the same, unlike records 48 and
    // 49 in later steps, which are replaced only when empty. Here those two are copied unchanged.
    EXPECT_EQ(at(target, to + 47 * iconRecordSize, iconRecordSize), iconRecord(47));
    EXPECT_EQ(at(target, to + 48 * iconRecordSize, 2 * iconRecordSize),
              at(source, from + 48 * iconRecordSize, 2 * iconRecordSize));
}

TEST(IconTableOf704, MovesFromCF00ToDF00ToE600) {
    const PanelLayout layout = layoutOf(model704);
    ProgrammingImage at40 = emptyProgrammingImage();
    put(at40, 0xCF00, iconTable());
    const ProgrammingImage at50 = convertReleaseStep(ReleaseStep::From40To50, at40, layout);
    EXPECT_EQ(at(at50, 0xDF00, iconTableSize), iconTable());
    // The output of the first step feeds the second, as in a conversion across several releases.
    // Since no bitmap in the table is all zero, neither step puts in a default icon and the whole
    // table can be compared.
    const ProgrammingImage at51 = convertReleaseStep(ReleaseStep::From50To51, at50, layout);
    EXPECT_EQ(at(at51, 0xE600, iconTableSize), iconTable());
}

TEST(Step40To50, RecordsTypeCodesAndFirmwareLabel) {
    struct Type {
        std::uint8_t from, to;
    };
    // The pairs sit at the edges where the shift changes: 42 stays, 43 to 47 rise by 3, 48 to 62
    // by 4, and 63 and above by 3 again. Both 62 and 63 end at 66, so the mapping cannot be
    // reversed.
    const Type types[] = {{0, 0},   {42, 42}, {43, 46}, {47, 50},  {48, 52},
                          {62, 66}, {63, 66}, {64, 67}, {200, 203}};
    for (Type t : types)
        EXPECT_EQ(typeCode40To50(t.from), t.to) << int(t.from);

    const PanelLayout layout = layoutOf(model702);
    ProgrammingImage source = emptyProgrammingImage();
    // The top bit is cleared in bytes 1, 3 and 6, turning 0xFF into 0x7F, while bytes 0 and 2 keep
    // all eight bits. Byte 8 is the type code, and 48 becomes 52.
    put(source, recordAddress(model702, DataRelease::R40, 5),
        {0xFF, 0xFF, 0xFF, 0xFF, 4, 5, 0xFF, 7, 48, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    const ProgrammingImage target = convertReleaseStep(ReleaseStep::From40To50, source, layout);
    EXPECT_EQ(at(target, recordAddress(model702, DataRelease::R50, 5), 19),
              (Bytes{0xFF, 0x7F, 0xFF, 0x7F, 4, 5, 0x7F, 7, 52, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    // The label is made by the step and not copied: the new release, the five-digit model code,
    // then blanks up to 16 characters. It sits at a different address on each model.
    EXPECT_EQ(textAt(target, 0x38EB, 16), "5.00 00702      ");
    EXPECT_EQ(textAt(convertReleaseStep(ReleaseStep::From40To50, source, layoutOf(model704)), 0xB335, 16),
              "5.00 00704      ");
}

TEST(Step30To40, RecordsWidenedFlagsSpreadTypeRemapped) {
    struct Type {
        std::uint8_t from, to;
    };
    // Each pair marks an edge of a shift: 18 stays, 19 to 28 rise by 1, 29 to 39 by 2, 40 to 43 by
    // 6, 44 to 49 by 8, and 50 by 9.
    const Type types[] = {{18, 18}, {19, 20}, {28, 29}, {29, 31}, {39, 41},
                          {40, 46}, {43, 49}, {44, 52}, {49, 57}, {50, 59}};
    for (Type t : types)
        EXPECT_EQ(typeCode30To40(t.from), t.to) << int(t.from);

    ProgrammingImage source = emptyProgrammingImage();
    // Byte 4 packs five flags. Each gets a byte of its own, bit 0 in byte 13 up to bit 4 in byte
    // 17, and byte 4 is cleared. With 0b10101, bytes 13, 15 and 17 become 1. Type 40 in byte 8
    // becomes 46, and the record grows from 16 to 19 bytes.
    put(source, recordAddress(model701, DataRelease::R30, 63),
        {1, 2, 3, 4, 0b10101, 6, 7, 8, 40, 10, 11, 12, 1, 0, 0, 0});
    const ProgrammingImage target = convertReleaseStep(ReleaseStep::From30To40, source, layoutOf(model701));
    EXPECT_EQ(at(target, recordAddress(model701, DataRelease::R40, 63), 19),
              (Bytes{1, 2, 3, 4, 0, 6, 7, 8, 46, 10, 11, 12, 1, 1, 0, 1, 0, 1, 0}));
}

// A 12-byte record: voice numbers' low bytes in 5..7, ninth bits in bits 5..7 of byte 4.
TEST(Step2xTo30, VoiceNumbersRenumberedInWidenedRecords) {
    struct Voice {
        int from, to;
    };
    const Voice voices[] = {{232, 511}, {1, 1},     {425, 425}, {426, 426}, {432, 433},
                            {477, 483}, {478, 511}, {300, 300}, {450, 452}};
    for (const Voice& v : voices) {
        SCOPED_TRACE(v.from);
        ProgrammingImage source = emptyProgrammingImage();
        // A voice number has nine bits: 432 is 256 + 176, so its low byte is 0xB0 and its ninth
        // bit 1. It becomes 433, stored as 0xB1 with the ninth bit set again.
        const auto low = static_cast<std::uint8_t>(v.from);
        const auto ninth = static_cast<std::uint8_t>((v.from >> 8) & 1);
        put(source, recordAddress(model702, DataRelease::R2x, 2),
            {0xA1, 0xA2, 0xA3, 0xA4, static_cast<std::uint8_t>(0x1B | ninth << 5 | ninth << 6 | ninth << 7),
             low, low, low, 0xA8, 0xA9, 0xAA, 0xAB});
        const ProgrammingImage target =
            convertReleaseStep(ReleaseStep::From2xTo30, source, layoutOf(model702));
        const auto newLow = static_cast<std::uint8_t>(v.to);
        // The ninth bits leave bits 5 to 7 of byte 4 for bits 0 to 2 of the new byte 12, so byte 4
        // keeps only its lower part, 0x1B. The record widens from 12 to 16 bytes, and the last
        // three are 0.
        const std::uint8_t newNinth = (v.to >> 8) & 1 ? 0x07 : 0x00;
        EXPECT_EQ(at(target, recordAddress(model702, DataRelease::R30, 2), 16),
                  (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0x1B, newLow, newLow, newLow, 0xA8, 0xA9, 0xAA, 0xAB,
                         newNinth, 0, 0, 0}));
    }
}

TEST(Step2xTo30, NewGroupsFilledFromTemplatesCountingUp) {
    const PanelLayout layout = layoutOf(model704); // T = 100, three records per group
    const ProgrammingImage target =
        convertReleaseStep(ReleaseStep::From2xTo30, emptyProgrammingImage(), layout);
    const auto templates = recordTemplates30();
    for (std::uint32_t t = 0; t < templates.size(); ++t) {
        for (std::uint32_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(testing::Message() << "template " << t << " record " << r);
            Bytes expected(templates[t].bytes.begin(), templates[t].bytes.end());
            // The first two bytes are a number stored low byte first, raised by one for each
            // record in the group and, for templates marked so, by T. The sum is formed in 32 bits
            // so that a carry reaches the second byte: a low byte of 200 with r = 2 and T = 100
            // would give 302, stored as 0x2E 0x01.
            const std::uint32_t first = expected[0] + r + (templates[t].raisedByFirstBlock ? 100 : 0);
            expected[0] = static_cast<std::uint8_t>(first);
            expected[1] = static_cast<std::uint8_t>(first >> 8);
            // New groups start at 58, so with three records per group template 1, record 2 is at
            // index (58 + 1) * 3 + 2 = 179.
            EXPECT_EQ(at(target, recordAddress(model704, DataRelease::R30, (58 + t) * 3 + r), 16), expected);
        }
    }
}

TEST(Step10To20, VoiceReferencesRenumberedAndTextFilled) {
    ProgrammingImage source = emptyProgrammingImage();
    // Three references: 26 -> 255, 261 -> 426, 220 (not in the map) -> 0xFFFF; then other bytes.
    put(source, 0xE734, {26, 0, 0x05, 0x01, 220, 0, 0x77, 0x88});
    source[0x6A60] = 0x5A;
    const PanelLayout layout = layoutOf(model703);
    const ProgrammingImage target = convertReleaseStep(ReleaseStep::From10To20, source, layout);
    const Region block = structureAt(model703, Structure::Block36, DataRelease::R2x);
    EXPECT_EQ(at(target, block.address, 8), (Bytes{0xFF, 0x00, 0xAA, 0x01, 0xFF, 0xFF, 0x77, 0x88}));
    EXPECT_EQ(target[structureAt(model703, Structure::Field1, DataRelease::R2x).address], 0x5A);
    // The text field has no source data at 1.0, so the step fills all 16 characters itself.
    EXPECT_EQ(textAt(target, structureAt(model703, Structure::TextField2x, DataRelease::R2x).address, 16),
              std::string(16, 'D'));
}

TEST(ReleaseSteps, CodesAndKeysFollowTheirTables) {
    const PanelLayout layout = layoutOf(model702);
    ProgrammingImage source = emptyProgrammingImage();
    // Codes take 6 bytes and keys 4, hence 30 * 6 = 180 and 50 * 4 = 200. One image can serve both
    // conversions because the areas do not overlap: the codes end at 0x2B21, before the keys at
    // 0x2DEE.
    put(source, 0x2A6D, counting(180, 1)); // 30 codes at the 4.0 address
    put(source, 0x2DEE, counting(200, 2)); // 50 keys at the 3.0 address
    EXPECT_EQ(at(convertReleaseStep(ReleaseStep::From40To50, source, layout), 0x2B9A, 180), counting(180, 1));
    EXPECT_EQ(at(convertReleaseStep(ReleaseStep::From30To40, source, layout), 0x3607, 200), counting(200, 2));
}

TEST(Fix2x, Byte2RaisedWhenTwoOrMore) {
    const PanelLayout layout = layoutOf(model701); // 20 records at 0x0E10
    ProgrammingImage image = emptyProgrammingImage();
    // Values 0 and 1 stay, and from 2 upward one is added, so 0xFE becomes 0xFF. The values on
    // both sides of the limit are covered. Applying the fix twice would raise the same bytes
    // again, so it must run once per image.
    const std::uint8_t byte2s[] = {0, 1, 2, 7, 0xFE};
    for (std::uint32_t i = 0; i < std::size(byte2s); ++i)
        put(image, 0x0E10 + 8 * i, {9, 9, byte2s[i], 9, 9, 9, 9, 9});
    // The table covers 20 * 8 = 160 bytes and ends before 0x0EB0. A loop running one record too
    // far would turn this 5 into 6.
    image[0x0E10 + 20 * 8 + 2] = 5; // beyond the table
    const ProgrammingImage fixed = fixRelease2x(image, layout);
    const std::uint8_t expected[] = {0, 1, 3, 8, 0xFF};
    for (std::uint32_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(fixed[0x0E10 + 8 * i + 2], expected[i]);
        EXPECT_EQ(fixed[0x0E10 + 8 * i + 1], 9);
    }
    EXPECT_EQ(fixed[0x0E10 + 20 * 8 + 2], 5);
}

// An image of the wrong size is not an error the caller is told about: the step reads nothing from
// it and returns an empty image of full size. Callers that need to notice have to check the size
// beforehand.
TEST(ReleaseSteps, AWrongSizedImageGivesAnEmptyTarget) {
    const ProgrammingImage target =
        convertReleaseStep(ReleaseStep::From50To51, ProgrammingImage(16, 1), layoutOf(model702));
    EXPECT_EQ(target, emptyProgrammingImage());
}
