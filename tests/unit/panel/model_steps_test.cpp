// The model steps as pure functions on release-5.1 images, and their renumbering of object numbers.
#include "panel/conversion_transforms.h"
#include "panel/model_steps.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace {

// The two thresholds that steer renumbering: T, the count before the first moved block, and O, the
// object count. The tables below write them as T and O.
ObjectNumbering objectsOf(int model) {
    const LayoutCounts c = layoutOf(model).counts;
    return {c.firstBlock, c.objects};
}

// Address of a record in the 5.1 layout, where records lie 19 bytes apart.
std::uint32_t record19(int model, std::uint32_t index) {
    return structureAt(model, Structure::Records, DataRelease::R51).address + index * 19;
}

} // namespace

TEST(ModelRenumbering, OnlyTheThreeNumbersAfterTheFirstBlockAndThoseFromTheObjectCountMove) {
    struct Row {
        int from;
        std::uint8_t number;
        std::uint8_t renumbered;
    };
    // Numbers T+1 to T+3 rise by the difference between the two T values, numbers from O upward by
    // the difference between the two O values, and the rest stay. For 701 to 702, 11 becomes 11 +
    // 10 = 21 and 40 becomes 40 + 30 = 70, while 255 + 30 = 285 wraps to 29. Each block has rows
    // on both sides of its limits.
    const Row rows[] = {
        // 701 to 702: T 10 -> 20, O 40 -> 70
        {model701, 0, 0},
        {model701, 1, 1},
        {model701, 10, 10},
        {model701, 11, 21},
        {model701, 13, 23},
        {model701, 14, 14},
        {model701, 39, 39},
        {model701, 40, 70},
        {model701, 200, 230},
        {model701, 255, 29}, // 8-bit arithmetic
        // 702 to 703: T 20 -> 50, O 70 -> 130
        {model702, 20, 20},
        {model702, 21, 51},
        {model702, 23, 53},
        {model702, 24, 24},
        {model702, 69, 69},
        {model702, 70, 130},
        // 703 to 704: T 50 -> 100, O 130 -> 240
        {model703, 50, 50},
        {model703, 51, 101},
        {model703, 53, 103},
        {model703, 54, 54},
        {model703, 129, 129},
        {model703, 130, 240},
        {model703, 140, 250},
    };
    for (const Row& row : rows)
        EXPECT_EQ(renumberObject(row.number, objectsOf(row.from), objectsOf(nextModelUp(row.from))),
                  row.renumbered)
            << "model index " << row.from << " number " << int(row.number);
}

// The order of steps is 701, 702, 703, 704, although the 701 has the highest index, so adding one
// to an index does not give the next model. The 704 has no successor, and converting from it hands
// back the new panel's image unchanged.
TEST(ModelSteps, OnlyUpward) {
    EXPECT_EQ(nextModelUp(model701), model702);
    EXPECT_EQ(nextModelUp(model702), model703);
    EXPECT_EQ(nextModelUp(model703), model704);
    EXPECT_EQ(nextModelUp(model704), -1);
    const ProgrammingImage target(programmingImageSize, 0x42);
    EXPECT_EQ(convertModel(emptyProgrammingImage(), target, model704, model704), target);
}

TEST(ModelSteps, RecordGroupsMovedWithObjectNumbersRenumbered) {
    // 703: two records per group; 704: three. The third record of each 704
    // group is not moved: it keeps the new panel's.
    ProgrammingImage source = emptyProgrammingImage();
    // Group 10, second record: index 21 with two records per group, index 31 with three. The
    // object numbers sit at offsets 10 and 11, so 51 becomes 101 and 130 becomes 240 while the
    // other bytes are copied.
    put(source, record19(model703, 2 * 10 + 1),
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 51, 130, 13, 14, 15, 16, 17, 18, 19});
    const ProgrammingImage newPanel(programmingImageSize, 0xEE);
    const ProgrammingImage target = convertModel(source, newPanel, model703, model703);
    EXPECT_EQ(at(target, record19(model704, 3 * 10 + 1), 19),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 240, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(at(target, record19(model704, 3 * 10 + 2), 19), Bytes(19, 0xEE));
}

TEST(ModelSteps, StructuresMoveToTheTargetModelsAddresses) {
    ProgrammingImage source = emptyProgrammingImage();
    put(source, 0x3058, counting(180, 1));  // 702 codes
    put(source, 0x3CE0, counting(70, 2));   // 702 70-byte field
    put(source, 0xE610, counting(2100, 3)); // 702 icon table
    const Region records9 = structureAt(model702, Structure::Records9, DataRelease::R51);
    // Records here are 9 bytes long, so 21 opens the first and 70 opens the second. Both are
    // object numbers and become 51 and 130 on the 703.
    put(source, records9.address, {21, 1, 2, 3, 4, 5, 6, 7, 8, 70, 9});
    put(source, 0x3DDC, Bytes(16, 'x')); // the 702's firmware label: not carried to another model
    const ProgrammingImage newPanel(programmingImageSize, 0xEE);
    const ProgrammingImage target = convertModel(source, newPanel, model702, model702);

    EXPECT_EQ(at(target, 0x52AA, 180), counting(180, 1));
    // A code takes 6 bytes and the 702 has 30, so 180 bytes move and this is the first byte of
    // code 31.
    EXPECT_EQ(target[0x52AA + 180], 0xEE); // the 703's codes 31..50 keep the new panel's
    EXPECT_EQ(at(target, 0x696D, 70), counting(70, 2));
    EXPECT_EQ(at(target, 0xE610, 2100), counting(2100, 3));
    const Region newRecords9 = structureAt(model703, Structure::Records9, DataRelease::R51);
    EXPECT_EQ(at(target, newRecords9.address, 11), (Bytes{51, 1, 2, 3, 4, 5, 6, 7, 8, 130, 9}));
    EXPECT_EQ(at(target, 0x6AE1, 16), Bytes(16, 0xEE));
}

TEST(ModelSteps, DataFromASmallerOriginKeepItsCounts) {
    // 703 to 704 with data that came from a 701: 30 codes move, not 50.
    ProgrammingImage source = emptyProgrammingImage();
    put(source, 0x52AA, counting(300, 4)); // 50 codes at the 703's address
    const ProgrammingImage newPanel(programmingImageSize, 0xEE);
    // The last argument is the model the data first came from, and its counts limit what moves.
    // With a 701 origin 30 * 6 = 180 bytes are copied and the remaining 120 keep 0xEE; with a 703
    // origin all 50 * 6 = 300 are copied.
    const ProgrammingImage fromOrigin701 = convertModel(source, newPanel, model703, model701);
    EXPECT_EQ(at(fromOrigin701, 0x8BC4, 180), counting(180, 4));
    EXPECT_EQ(at(fromOrigin701, 0x8BC4 + 180, 120), Bytes(120, 0xEE));
    const ProgrammingImage fromOrigin703 = convertModel(source, newPanel, model703, model703);
    EXPECT_EQ(at(fromOrigin703, 0x8BC4, 300), counting(300, 4));
}
