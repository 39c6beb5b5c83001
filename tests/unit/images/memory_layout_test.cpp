// The structure the procedures rely on in the stored items.
#include "images/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Describes where a kernel lies in its 64 KB image. Image offsets equal device addresses here, and
// `last` is inclusive.
struct KernelLayout {
    const char* name;
    const FirmwareImage& kernel;
    std::uint32_t first; // kernel range
    std::uint32_t last;
    // Some kernels serve applications that start at different addresses, such as 0x4000 and
    // 0x4800, and the byte at each of them is checked.
    std::vector<std::uint32_t> resetAddresses; // first address of each application range it serves
};

// The lowest byte comes first: 88 13 00 00 reads as 0x1388 = 5000. `width` may be at most 4, and
// offset + width must lie within the image, as nothing is checked here.
std::uint32_t readLittleEndian(const FirmwareImage& image, std::uint32_t offset, unsigned width) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(image[offset + i]) << (8 * i);
    return value;
}

} // namespace

TEST(KernelImages, AutoexecutionAndResetBytesAreErased) {
    const KernelLayout kernels[] = {
        {"FlushReaderKernel", FlushReaderKernel, 0x2800, 0x2C19, {0xE000}},
        {"WallReaderKernel", WallReaderKernel, 0x2800, 0x2C19, {0xE000}},
        {"BriskoQuilloKernel", BriskoQuilloKernel, 0x0400, 0x0A0D, {0x4000, 0x4800}},
        {"TolmKeypadKernel", TolmKeypadKernel, 0x0400, 0x0A0D, {0x4800}},
        {"ExpanderKernel", ExpanderKernel, 0x2800, 0x2E0D, {0xE000}},
        {"GsmFirstKernel", GsmFirstKernel, 0x0400, 0x0C01, {0x4800}},
        // Current hardware: the 64 KB block goes to device address 0x0000.
        {"GsmSecondKernel", GsmSecondKernel, 0x0400, 0x0C01, {0x0000, 0x4800}},
        {"TransceiverKernel", TransceiverKernel, 0x0400, 0x0A0D, {0x4000}},
        {"PowerCardKernel", PowerCardKernel, 0x2400, 0x2A0D, {0xE000}},
    };
    for (const KernelLayout& layout : kernels) {
        SCOPED_TRACE(layout.name);
        // The fixed offsets used below are valid for a full 64 KB image, so a shorter one must end
        // the test here.
        ASSERT_EQ(layout.kernel.size(), 0x10000u);
        // The byte directly after the kernel range, for example 0x2C1A when `last` is 0x2C19.
        EXPECT_EQ(layout.kernel[layout.last + 1], 0xFF) << "autoexecution byte";
        for (std::uint32_t reset : layout.resetAddresses)
            EXPECT_EQ(layout.kernel[reset], 0xFF) << "RESET byte at " << reset;
        // Both ends count, hence the + 1: 0x2800 to 0x2C19 is 0x41A bytes. An entirely erased
        // range would pass the checks above, so some code must be found as well.
        const FirmwareImage code = layout.kernel.window(layout.first, layout.last - layout.first + 1);
        EXPECT_FALSE(std::all_of(code.begin(), code.end(), [](std::uint8_t b) { return b == 0xFF; }))
            << "kernel range holds no code";
    }
}

TEST(BootImage, ErasedFromTheKernelEndToTheLastFourBytes) {
    ASSERT_EQ(BootImage.size(), 0x10000u);
    // The window runs from 0xAB6 up to 0xFFFC, which is 62790 bytes.
    const FirmwareImage erased = BootImage.window(0xAB6, 0x10000 - 4 - 0xAB6);
    // window() shortens what does not fit, so this confirms that the search covers the intended
    // range.
    EXPECT_EQ(erased.end(), BootImage.end() - 4);
    // Searching for the first offender instead of testing the whole range lets the failure text
    // give its offset.
    const auto firstNotErased =
        std::find_if(erased.begin(), erased.end(), [](std::uint8_t b) { return b != 0xFF; });
    EXPECT_EQ(firstNotErased, erased.end()) << "offset " << (firstNotErased - BootImage.begin());
    // These 2047 bytes reach to 0xBFE and overlap the erased area, so the code found must lie
    // below 0xAB6.
    const FirmwareImage kernel = BootImage.window(0x400, 2047);
    EXPECT_FALSE(std::all_of(kernel.begin(), kernel.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

// A record is a width byte, a height byte and 16 * 20 / 8 = 40 bytes of bitmap, 42 in all. Record
// 49 therefore starts at 2058 and ends with the table.
TEST(IconTable, FiftyRecordsOfSixteenByTwenty) {
    ASSERT_EQ(IconTable.size(), 50u * 42u);
    for (std::uint32_t record = 0; record < 50; ++record) {
        SCOPED_TRACE(record);
        EXPECT_EQ(IconTable[42 * record], 16);
        EXPECT_EQ(IconTable[42 * record + 1], 20);
        const FirmwareImage bitmap = IconTable.window(42 * record + 2, 40);
        EXPECT_FALSE(std::all_of(bitmap.begin(), bitmap.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

// The voice board's release 5.00 layout: messages 166-486 in the slots of the
// partition (intervals in tenths below the top, shared evenly), 1-165 packed
// upwards from 5000 below them, 487-500 empty, marker "5.00".
TEST(VoiceReferenceSet, IsAValidRelease500Board) {
    const FirmwareImage& voice = VoiceReferenceSet;
    ASSERT_EQ(voice.size(), 0x420000u);
    EXPECT_EQ(std::string(voice.data() + 0x41FFF0, voice.data() + 0x41FFF4), "5.00");

    // `low` and `high` count tenths below the top, so `low` is the larger number and marks the
    // lower address.
    struct Group {
        unsigned first, last, low, high;
    };
    // The groups run downwards without gaps: the `low` of one row is the `high` of the next. A
    // changed border therefore has to be changed in two rows.
    const Group partition[] = {
        {486, 486, 600, 0},       {478, 485, 920, 600},     {426, 477, 3000, 920},
        {419, 425, 3280, 3000},   {416, 418, 3400, 3280},   {411, 415, 3600, 3400},
        {406, 410, 3800, 3600},   {396, 405, 4200, 3800},   {386, 395, 4600, 4200},
        {371, 385, 5350, 4600},   {271, 370, 10350, 5350},  {266, 270, 10550, 10350},
        {262, 265, 10710, 10550}, {261, 261, 10740, 10710}, {260, 260, 10770, 10740},
        {259, 259, 10820, 10770}, {255, 258, 11020, 10820}, {245, 254, 11420, 11020},
        {244, 244, 11520, 11420}, {243, 243, 11540, 11520}, {242, 242, 11550, 11540},
        {241, 241, 11570, 11550}, {232, 240, 11930, 11570}, {196, 231, 13370, 11930},
        {166, 195, 14570, 13370},
    };
    const std::uint32_t top = 4320360 / 250;
    // The same calculation as tenthBelowTop() in the voice conversion test: 0 gives 4325250 and
    // 14570 gives 682750.
    const auto address = [top](unsigned tenthsBelowTop) { return 5000 + 250 * (top - tenthsBelowTop); };
    // The memory opens with ten bytes per message: start and end of four bytes each, then a type
    // of two. 500 messages fill 5000 bytes, which is why the data begins at 5000.
    const auto start = [&](unsigned m) { return readLittleEndian(voice, (m - 1) * 10, 4); };
    const auto end = [&](unsigned m) { return readLittleEndian(voice, (m - 1) * 10 + 4, 4); };
    const auto type = [&](unsigned m) { return readLittleEndian(voice, (m - 1) * 10 + 8, 2); };

    for (const Group& group : partition) {
        const unsigned count = group.last - group.first + 1;
        // One byte is taken off the group before sharing, and the remainder of the division is
        // unused. For 255-258, 200 tenths give (50000 - 1) / 4 = 12499 bytes per slot.
        const std::uint32_t slot = (address(group.high) - address(group.low) - 1) / count;
        for (unsigned k = 0; k < count; ++k) {
            const unsigned m = group.first + k;
            SCOPED_TRACE(m);
            const std::uint32_t slotStart = address(group.low) + k * slot;
            EXPECT_EQ(type(m), 2u);
            EXPECT_EQ(start(m), slotStart);
            EXPECT_GT(end(m), start(m));
            // A recording may be shorter than its slot but must not run into the following one.
            EXPECT_LE(end(m), slotStart + slot);
        }
    }
    // Carries the end of the previous message along, so each start is checked against it. Gaps are
    // accepted, overlaps and a wrong order are not.
    std::uint32_t packedEnd = 5000;
    for (unsigned m = 1; m <= 165; ++m) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(type(m) == 1 || type(m) == 2);
        EXPECT_GE(start(m), packedEnd);
        EXPECT_GT(end(m), start(m));
        packedEnd = end(m);
    }
    // The partition begins at 682750, the start of message 166.
    EXPECT_LE(packedEnd, address(14570)) << "messages 1-165 run into the partition";
    for (unsigned m = 487; m <= 500; ++m)
        EXPECT_EQ(type(m), 0u) << m;
}

// The generated contents stand in for real firmware faithfully: code in the
// application range, erased flash elsewhere, in stored (scrambled) form where
// the devices expect it. Real vendor files differ, so this checks placeholders only.
TEST(PlaceholderImages, ScrambledWhereTheDevicesDescrambleThem) {
    // The expected text below is found in generated images and need not occur in vendor files, so
    // the test is skipped as soon as one vendor item is built in.
    if (ImageCatalogue::vendorItemCount() != 0)
        GTEST_SKIP() << "built with vendor files";
    struct Case {
        const char* name;
        FirmwareImage image;
        std::uint32_t applicationStart;
        bool scrambled;
    };
    const Case cases[] = {
        {"PanelImage703_brevano", ImageCatalogue::brandRow(1).image703, 0x4000, true},
        {"FlushReaderNewBoot", FlushReaderNewBoot[0], 0xE000, false},
        {"BriskoOldBoot_kelda", BriskoOldBoot[2], 0x4000, true},
        {"TolmKaNewBoot_brevano", TolmKaNewBoot[1], 0x4800, true},
        {"ExpanderImage", ExpanderImage[1], 0xE000, false},
        {"GsmSecondImage_brevano", GsmSecondImage[1], 0x4000, true},
        {"GsmOldHardwareImageB", GsmOldHardwareImageB, 0x4800, true},
        {"TransceiverImage", TransceiverImage, 0x4000, true},
        {"PowerCardImage", PowerCardImage, 0xE000, false},
        {"StandardModemImage", StandardModemImage, 0x4000, true},
        {"TelquoModemImage", TelquoModemImage, 0xA000, false},
        {"NetvoraKFirmware", NetvoraKFirmware, 0x4000, false},
        {"PowerSupplyImageA", PowerSupplyImageA, 0x8000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a scrambled image the stored byte is the index into the table, whose 256 entries
        // cover every byte value. Other images are read as they are.
        const auto plain = [&](std::uint32_t offset) {
            return c.scrambled ? ImageScrambleTable[c.image[offset]] : c.image[offset];
        };
        // With a start of 0x4000 this reads 0x3FFF, so an application placed too low is noticed.
        EXPECT_EQ(plain(c.applicationStart - 1), 0xFF) << "erased flash before the application";
        std::string tag;
        // Seventeen is the length of the expected text; both numbers have to change together.
        for (std::uint32_t i = 0; i < 17; ++i)
            tag += static_cast<char>(plain(c.applicationStart + i));
        EXPECT_EQ(tag, "VESTA placeholder");
    }
}
