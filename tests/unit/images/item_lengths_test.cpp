/*
 * Pins the length of the catalogue's items and proves that no two of them start at the same bytes.
 * One table pairs a printable name, an item and its expected length; a loop checks the lengths and
 * collects the start addresses in a set. Two smaller tests cover the lookup of an item by brand
 * and the order of the Orbix files. Replacing an item by one of another size means changing its
 * number here, and for panel images and Orbix files also in the second place that repeats it.
 */
#include "images/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One row of the table. The name serves the failure text alone, so a wrong name misleads the
// reader but does not fail the test.
struct ItemLength {
    const char* name;
    // Held by value, since some items come from brand rows and others from arrays. The address
    // check below relies on such a copy still pointing at the catalogue's own bytes.
    FirmwareImage item;
    std::uint32_t length;
};

} // namespace

// Lengths alone cannot tell many items apart: most boot images and kernels are 65536 bytes, and
// the 703 images of rows 0 and 1 are both 145711. The address check covers a mix-up between them.
TEST(Catalogue, EveryItemHasItsLength) {
    // Items that exist per brand take three rows, with index 0 under the plain name, 1 under
    // "_brevano" and 2 under "_kelda". Some sizes follow from the layout: 2100 is 50 icons of 42
    // bytes, 4325376 is 0x420000, the whole voice memory, and 81920 is 64 KB plus 16 KB.
    const ItemLength items[] = {
        {"PanelImage702", ImageCatalogue::brandRow(0).image702, 132487},
        {"PanelImage703", ImageCatalogue::brandRow(0).image703, 145711},
        {"PanelImage704", ImageCatalogue::brandRow(0).image704, 132811},
        {"PanelImage701", ImageCatalogue::brandRow(0).image701, 132471},
        {"PanelImage702_brevano", ImageCatalogue::brandRow(1).image702, 132363},
        {"PanelImage703_brevano", ImageCatalogue::brandRow(1).image703, 145711},
        {"PanelImage704_brevano", ImageCatalogue::brandRow(1).image704, 132687},
        {"PanelImage701_brevano", ImageCatalogue::brandRow(1).image701, 132347},
        {"PanelImage702_kelda", ImageCatalogue::brandRow(2).image702, 132141},
        {"PanelImage703_kelda", ImageCatalogue::brandRow(2).image703, 145647},
        {"PanelImage704_kelda", ImageCatalogue::brandRow(2).image704, 132465},
        {"PanelImage701_kelda", ImageCatalogue::brandRow(2).image701, 132125},
        {"BootImage", BootImage, 65536},
        {"LegacyUpdater", LegacyUpdater, 3411456},
        {"ImageScrambleTable", ImageScrambleTable, 256},
        {"IconTable", IconTable, 2100},
        {"FlushReaderNewBoot", FlushReaderNewBoot[0], 65536},
        {"FlushReaderNewBoot_brevano", FlushReaderNewBoot[1], 65536},
        {"FlushReaderNewBoot_kelda", FlushReaderNewBoot[2], 65536},
        {"FlushReaderOldBoot", FlushReaderOldBoot[0], 65536},
        {"FlushReaderOldBoot_brevano", FlushReaderOldBoot[1], 65536},
        {"FlushReaderOldBoot_kelda", FlushReaderOldBoot[2], 65536},
        {"FlushReaderKernel", FlushReaderKernel, 65536},
        {"WallReaderNewBoot", WallReaderNewBoot[0], 65536},
        {"WallReaderNewBoot_brevano", WallReaderNewBoot[1], 65536},
        {"WallReaderNewBoot_kelda", WallReaderNewBoot[2], 65536},
        {"WallReaderOldBoot", WallReaderOldBoot[0], 65536},
        {"WallReaderOldBoot_brevano", WallReaderOldBoot[1], 65536},
        {"WallReaderOldBoot_kelda", WallReaderOldBoot[2], 65536},
        {"WallReaderKernel", WallReaderKernel, 65536},
        {"BriskoNewBoot", BriskoNewBoot[0], 65536},
        {"BriskoNewBoot_brevano", BriskoNewBoot[1], 65536},
        {"BriskoNewBoot_kelda", BriskoNewBoot[2], 65536},
        {"BriskoOldBoot", BriskoOldBoot[0], 65536},
        {"BriskoOldBoot_brevano", BriskoOldBoot[1], 65536},
        {"BriskoOldBoot_kelda", BriskoOldBoot[2], 65536},
        {"QuilloNewBoot", QuilloNewBoot[0], 65536},
        {"QuilloNewBoot_brevano", QuilloNewBoot[1], 65536},
        {"QuilloNewBoot_kelda", QuilloNewBoot[2], 65536},
        {"QuilloOldBoot", QuilloOldBoot[0], 65536},
        {"QuilloOldBoot_brevano", QuilloOldBoot[1], 65536},
        {"QuilloOldBoot_kelda", QuilloOldBoot[2], 65536},
        {"TolmKbNewBoot", TolmKbNewBoot[0], 65536},
        {"TolmKbNewBoot_brevano", TolmKbNewBoot[1], 65536},
        {"TolmKbNewBoot_kelda", TolmKbNewBoot[2], 65536},
        {"TolmKbOldBoot", TolmKbOldBoot[0], 65536},
        {"TolmKbOldBoot_brevano", TolmKbOldBoot[1], 65536},
        {"TolmKbOldBoot_kelda", TolmKbOldBoot[2], 65536},
        {"TolmKbAltNewBoot", TolmKbAltNewBoot[0], 65536},
        {"TolmKbAltNewBoot_brevano", TolmKbAltNewBoot[1], 65536},
        {"TolmKbAltNewBoot_kelda", TolmKbAltNewBoot[2], 65536},
        {"TolmKbAltOldBoot", TolmKbAltOldBoot[0], 65536},
        {"TolmKbAltOldBoot_brevano", TolmKbAltOldBoot[1], 65536},
        {"TolmKbAltOldBoot_kelda", TolmKbAltOldBoot[2], 65536},
        {"TolmKaNewBoot", TolmKaNewBoot[0], 65536},
        {"TolmKaNewBoot_brevano", TolmKaNewBoot[1], 65536},
        {"TolmKaNewBoot_kelda", TolmKaNewBoot[2], 65536},
        {"TolmKaOldBoot", TolmKaOldBoot[0], 65536},
        {"TolmKaOldBoot_brevano", TolmKaOldBoot[1], 65536},
        {"TolmKaOldBoot_kelda", TolmKaOldBoot[2], 65536},
        {"BriskoQuilloKernel", BriskoQuilloKernel, 65536},
        {"TolmKeypadKernel", TolmKeypadKernel, 65536},
        {"ExpanderImage", ExpanderImage[0], 65536},
        {"ExpanderImage_brevano", ExpanderImage[1], 65536},
        {"ExpanderImage_kelda", ExpanderImage[2], 65536},
        {"ExpanderKernel", ExpanderKernel, 65536},
        {"GsmFirstImage", GsmFirstImage[0], 81920},
        {"GsmFirstImage_brevano", GsmFirstImage[1], 81920},
        {"GsmFirstImage_kelda", GsmFirstImage[2], 81920},
        {"GsmSecondImage", GsmSecondImage[0], 81920},
        {"GsmSecondImage_brevano", GsmSecondImage[1], 81920},
        {"GsmSecondImage_kelda", GsmSecondImage[2], 81920},
        {"GsmOldHardwareImageA", GsmOldHardwareImageA, 65536},
        {"GsmOldHardwareImageB", GsmOldHardwareImageB, 65536},
        {"GsmFirstKernel", GsmFirstKernel, 65536},
        {"GsmSecondKernel", GsmSecondKernel, 65536},
        {"TransceiverImage", TransceiverImage, 65536},
        {"TransceiverKernel", TransceiverKernel, 65536},
        {"PowerCardImage", PowerCardImage, 65536},
        {"PowerCardKernel", PowerCardKernel, 65536},
        {"SirenImage", SirenImage, 16384},
        {"SirenKernel", SirenKernel, 546},
        {"IsolatorImage", IsolatorImage, 8192},
        {"IsolatorKernel", IsolatorKernel, 477},
        {"PowerSupplyImageA", PowerSupplyImageA, 38416},
        {"PowerSupplyImageB", PowerSupplyImageB, 38414},
        {"VoiceReferenceSet", VoiceReferenceSet, 4325376},
        {"TelquoModemImage", TelquoModemImage, 65536},
        {"TelquoModemKernel", TelquoModemKernel, 2048},
        {"StandardModemImage", StandardModemImage, 65536},
        {"StandardModemKernel", StandardModemKernel, 2048},
        {"NetvoraKLoader", NetvoraKLoader, 1792},
        {"NetvoraKFirmware", NetvoraKFirmware, 81920},
        {"NetvoraRPackageQX104", NetvoraRPackageQX104, 3917090},
        {"NetvoraRPackageQX103", NetvoraRPackageQX103, 3777818},
        {"ArveloPackageG", ArveloPackageG, 1407487},
        {"ArveloPackageS", ArveloPackageS, 1433500},
        {"OrbixManual", OrbixManual, 55842},
        {"OrbixPicture25", OrbixPicture25, 1024},
        {"OrbixPicture26", OrbixPicture26, 1024},
        {"OrbixPicture27", OrbixPicture27, 1024},
        {"OrbixPicture28", OrbixPicture28, 1024},
        {"OrbixProxiLock", OrbixProxiLock, 9229},
        {"OrbixTastLock", OrbixTastLock, 8642},
        {"OrbixStrings", OrbixStrings, 36776},
        {"OrbixApps", OrbixApps, 2654208},
    };
    // Start addresses seen so far. The set lives across the whole loop, so each item is compared
    // with all items before it and not just with its neighbour.
    std::set<const std::uint8_t*> starts;
    for (const ItemLength& entry : items) {
        // EXPECT rather than ASSERT lets the loop go on, so one run names every item with a wrong
        // length.
        EXPECT_EQ(entry.item.size(), entry.length) << entry.name;
        // insert() reports false when the address is already in the set. Two brands wired to the
        // same array would fail here, with the name of the later row.
        EXPECT_TRUE(starts.insert(entry.item.data()).second)
            << entry.name << " shares its bytes with another item";
    }
    // This counts the rows above and not the catalogue, so a new item needs both a row and a
    // higher number. It also shows when a row has been removed by accident.
    EXPECT_EQ(std::size(items), 106u);
}

// A per-brand table holds three images, so reading index 3 directly would run past its end.
// imageForBrand() returns an empty image there, whereas brandRow() falls back to the first row.
TEST(Catalogue, BrandTablesAreIndexedSafely) {
    EXPECT_EQ(imageForBrand(ExpanderImage, 2), ExpanderImage[2]);
    EXPECT_TRUE(imageForBrand(ExpanderImage, 3).empty());
}

// The position in the list is part of what is tested, so a file added in the middle shifts all
// entries after it in both arrays below.
TEST(Catalogue, OrbixFilesInTheirWritingOrder) {
    const char* names[] = {
        "man_orbix.pdf",          "25_siaip_pylon.bmp", "26_sms_outgoing.bmp", "27_chiamata_su_pylon.bmp",
        "28_chiamata_su_lan.bmp", "proxi_lock.gif",     "tast_lock.gif",       "stringhe_orbix.bin",
        "orbix_apps.exe"};
    // Parallel to `names`: the same index describes the same file, for example 7 is
    // "stringhe_orbix.bin" with 36776 bytes. The four pictures are 1024 bytes each, so among them
    // the name shows the order.
    const std::uint32_t lengths[] = {55842, 1024, 1024, 1024, 1024, 9229, 8642, 36776, 2654208};
    // This has to stop the test on a mismatch, because the loop uses the size of OrbixFiles to
    // index the two local arrays.
    ASSERT_EQ(OrbixFiles.size(), std::size(names));
    for (std::size_t i = 0; i < OrbixFiles.size(); ++i) {
        EXPECT_EQ(OrbixFiles[i].fileName, names[i]);
        // The list points to its items, so the size is read through the pointer from the catalogue
        // item itself.
        EXPECT_EQ(OrbixFiles[i].item->size(), lengths[i]) << names[i];
    }
}
