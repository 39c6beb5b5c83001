/*
 * Compares the program's descriptions of the peripheral kinds with expected values written out
 * here a second time, so a changed bank, range or flag shows up as a failure. One table holds the
 * loader values row by row; further tests check rules across groups of kinds, such as images long
 * enough for their ranges, how the bus is stopped and started, and which images may be sent. No
 * device is involved: the tests read fields and call the functions that return images.
 */
#include "devices/peripheral_kind.h"
#include "images/device_secrets.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    // A reference, so each row checks the program's own object and not a copy of it.
    const PeripheralSpec& spec;
    int bank; // relative to brandPage when the bank follows the brand
    bool followsBrand;
    int visited;
    // The length in bytes is this times 50: 21 blocks are 1050 bytes, 31 are 1550 and 41 are 2050.
    int kernelBlocks;
    // Kept apart from the length because the two differ: the flush reader has a gauge range of
    // 1000 for 1050 bytes.
    int kernelGauge;
    std::uint16_t commandRegister;
    const std::array<std::uint8_t, 7>* idCode;
    bool scrambled;
};

// The kinds table: banks, indexes, kernel blocks of 50 bytes, gauge, command register, ID family.
const Row rows[] = {
    {"flush reader", PeripheralKinds::flushReader, 1, true, 30, 21, 1000, 0x0404,
     &device_secrets::flashIdFamilyA, false},
    {"wall reader", PeripheralKinds::wallReader, 1, true, 30, 21, 1500, 0x0404,
     &device_secrets::flashIdFamilyA, false},
    {"keypads", PeripheralKinds::keypads, 2, true, 15, 31, 1500, 0x0454, &device_secrets::flashIdFamilyB,
     true},
    {"expanders", PeripheralKinds::expanders, 3, true, 40, 31, 1500, 0x0404, &device_secrets::flashIdFamilyA,
     false},
    {"GSM communicator", PeripheralKinds::gsmCommunicator, 7, true, 1, 41, 2000, 0x040E,
     &device_secrets::flashIdFamilyB, true},
    {"transceiver", PeripheralKinds::transceiver, 1, true, 30, 31, 1500, 0x0404,
     &device_secrets::flashIdFamilyC, true},
    {"power card", PeripheralKinds::powerCard, 75, false, 1, 31, 1450, 0x0404,
     &device_secrets::flashIdFamilyA, false},
};

} // namespace

TEST(PeripheralKinds, LoaderRows) {
    for (const Row& row : rows) {
        const PeripheralSpec& spec = row.spec;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(spec.bankOffset, row.bank);
        // Needed beside the offset, since the number alone is ambiguous: 75 for the power card is
        // a bank as it stands, 1 for a reader is counted from the brand's page.
        EXPECT_EQ(spec.bankFollowsBrand, row.followsBrand);
        EXPECT_EQ(spec.indexesVisited, row.visited);
        EXPECT_EQ(spec.loader.kernelRange.length, row.kernelBlocks * 50u);
        EXPECT_EQ(spec.loader.kernelGaugeRange, row.kernelGauge);
        EXPECT_EQ(spec.loader.commandRegister, row.commandRegister);
        // Compares addresses, not contents: the kind must point to the very array of its family.
        EXPECT_EQ(spec.loader.flashIdCode, row.idCode);
        EXPECT_EQ(spec.loader.scrambledImages, row.scrambled);
        EXPECT_NE(spec.updateDevices, nullptr);
    }
}

TEST(PeripheralKinds, EngineKindsImagesCoverTheirRanges) {
    const PeripheralSpec* kinds[] = {&PeripheralKinds::flushReader, &PeripheralKinds::wallReader,
                                     &PeripheralKinds::expanders, &PeripheralKinds::transceiver,
                                     &PeripheralKinds::powerCard};
    for (const PeripheralSpec* spec : kinds) {
        // Stops here on a null pointer, because the loops below call through it.
        ASSERT_NE(spec->applicationImage, nullptr);
        // Brand and boot together choose the image, so each combination is tried: one short image
        // among them would be read past its end.
        for (std::size_t brand = 0; brand < ImageCatalogue::brandCount; ++brand)
            for (bool newBoot : {false, true})
                EXPECT_GE(spec->applicationImage(brand, newBoot).size(), spec->applicationRange.end());
        // The autoexecution byte follows the kernel, the RESET byte is at the application's start.
        EXPECT_GT(spec->kernelImage->size(), spec->loader.kernelRange.end());
        // Strictly greater, because the byte at this offset is itself read: a size equal to the
        // offset would end just before it.
        EXPECT_GT(spec->kernelImage->size(), spec->applicationRange.first);
        // The end is exclusive, so the application reaches up to the last byte of a 64 KB address
        // space, 0xFFFF.
        EXPECT_EQ(spec->applicationRange.end(), 0x10000u);
    }
}

TEST(PeripheralKinds, BusHandlingPerKind) {
    using namespace PeripheralKinds;
    // STOP failure text: 82 for readers and the transceiver, 94 for the rest.
    for (const PeripheralSpec* spec : {&flushReader, &wallReader, &transceiver})
        EXPECT_EQ(spec->stopFailureMessage, 82);
    // With the three kinds above, this list makes up the full set of nine, so a kind added later
    // has to be put in one of the two.
    for (const PeripheralSpec* spec :
         {&keypads, &expanders, &gsmCommunicator, &powerCard, &sirens, &isolators})
        EXPECT_EQ(spec->stopFailureMessage, 94);
    // Only the kinds that leave the bus running on every end send START after a failure.
    for (const PeripheralSpec* spec : {&gsmCommunicator, &sirens, &isolators})
        EXPECT_TRUE(spec->startOnFailureEnd);
    // The exact counterpart of the list before: a kind has to be in one or the other, as the flag
    // decides whether START follows a failure.
    for (const PeripheralSpec* spec :
         {&flushReader, &wallReader, &keypads, &expanders, &transceiver, &powerCard})
        EXPECT_FALSE(spec->startOnFailureEnd);
    EXPECT_EQ(keypads.startWrites, 2);
    // The block loaders use 128-byte frames and no isolator preparation.
    for (const PeripheralSpec* spec : {&sirens, &isolators}) {
        EXPECT_TRUE(spec->use128ByteFrames);
        EXPECT_FALSE(spec->prepareIsolators);
        EXPECT_FALSE(spec->logWaitAfterStop);
    }
    EXPECT_EQ(isolators.pauseAfterStop, 300u);
    // A negative value marks the absence of a bitmap; 0 would not do, as the check asks for less
    // than 0.
    EXPECT_LT(isolators.bitmaps.configured, 0) << "isolators have no bitmaps";
    EXPECT_FALSE(powerCard.prepareIsolators);
    EXPECT_FALSE(powerCard.logWaitAfterStop);
    // Retry dialog for keypads and expanders only.
    for (const PeripheralSpec* spec : {&keypads, &expanders})
        EXPECT_TRUE(spec->loader.retryApplicationWrite);
    for (const PeripheralSpec* spec : {&flushReader, &wallReader, &gsmCommunicator, &transceiver, &powerCard})
        EXPECT_FALSE(spec->loader.retryApplicationWrite);
}

// What the placeholder check looks at before anything is written: every
// kind names the images it may send, none of them empty.
TEST(PeripheralKinds, EveryKindNamesTheImagesItMaySend) {
    // All nine kinds are listed by hand, so a new kind is not covered until it is added here.
    const PeripheralSpec* kinds[] = {
        &PeripheralKinds::flushReader, &PeripheralKinds::wallReader,      &PeripheralKinds::keypads,
        &PeripheralKinds::expanders,   &PeripheralKinds::gsmCommunicator, &PeripheralKinds::transceiver,
        &PeripheralKinds::powerCard,   &PeripheralKinds::sirens,          &PeripheralKinds::isolators};
    for (const PeripheralSpec* kind : kinds) {
        // Has to stop the test, since a null function would be called a few lines below.
        ASSERT_NE(kind->imagesSent, nullptr);
        for (std::size_t brand = 0; brand < 3; ++brand) {
            const std::vector<FirmwareImage> images = kind->imagesSent(brand);
            // An empty list would pass the loop below without a single check, so the count is
            // tested first.
            EXPECT_GE(images.size(), 2u) << "an image and its kernel at least";
            for (const FirmwareImage& image : images)
                EXPECT_FALSE(image.empty());
        }
    }
    // The comparison includes the order: the image comes first, then its kernel.
    EXPECT_EQ(PeripheralKinds::sirens.imagesSent(1), (std::vector<FirmwareImage>{SirenImage, SirenKernel}));
}
