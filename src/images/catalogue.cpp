/*
 * Defines the named image objects and the per-brand tables that the rest of the program refers to.
 * The begin and end symbols of the embedded items are declared first, then wrapped as
 * FirmwareImage references, singly or three to a BrandImages table, without copying image bytes.
 * These objects are constant initialised, so static initialisers elsewhere can use them whatever
 * the order in which they run. imageForBrand turns a table and a brand index into one image, and
 * OrbixFiles pairs file names with pointers to the objects defined above it.
 */
#include "images/catalogue.h"

#include "images/embedded_item.h"

// Builds a three-entry table by pasting the brand suffixes onto the item name. The order base,
// _brevano, _kelda has to match the brand row numbers, because the tables are indexed by
// brandIndex. If brandCount were raised without another entry here, the added slot would be an
// empty image and the compiler would not complain.
#define VESTA_BRAND_ITEMS(name)                                                                              \
    BrandImages {                                                                                            \
        VESTA_ITEM(name), VESTA_ITEM(name##_brevano), VESTA_ITEM(name##_kelda)                               \
    }

// These lines declare symbols and define nothing, so a name used below that has no embedded item
// fails at link time. An item that goes into a brand table needs three declarations: the plain
// name and both suffixed ones. The symbols carry the vesta_item_ prefix, which lets the image
// objects below reuse the bare item names.
VESTA_EMBEDDED_ITEM(BootImage)
VESTA_EMBEDDED_ITEM(LegacyUpdater)
VESTA_EMBEDDED_ITEM(IconTable)
VESTA_EMBEDDED_ITEM(FlushReaderNewBoot)
VESTA_EMBEDDED_ITEM(FlushReaderNewBoot_brevano)
VESTA_EMBEDDED_ITEM(FlushReaderNewBoot_kelda)
VESTA_EMBEDDED_ITEM(FlushReaderOldBoot)
VESTA_EMBEDDED_ITEM(FlushReaderOldBoot_brevano)
VESTA_EMBEDDED_ITEM(FlushReaderOldBoot_kelda)
VESTA_EMBEDDED_ITEM(FlushReaderKernel)
VESTA_EMBEDDED_ITEM(WallReaderNewBoot)
VESTA_EMBEDDED_ITEM(WallReaderNewBoot_brevano)
VESTA_EMBEDDED_ITEM(WallReaderNewBoot_kelda)
VESTA_EMBEDDED_ITEM(WallReaderOldBoot)
VESTA_EMBEDDED_ITEM(WallReaderOldBoot_brevano)
VESTA_EMBEDDED_ITEM(WallReaderOldBoot_kelda)
VESTA_EMBEDDED_ITEM(WallReaderKernel)
VESTA_EMBEDDED_ITEM(BriskoNewBoot)
VESTA_EMBEDDED_ITEM(BriskoNewBoot_brevano)
VESTA_EMBEDDED_ITEM(BriskoNewBoot_kelda)
VESTA_EMBEDDED_ITEM(BriskoOldBoot)
VESTA_EMBEDDED_ITEM(BriskoOldBoot_brevano)
VESTA_EMBEDDED_ITEM(BriskoOldBoot_kelda)
VESTA_EMBEDDED_ITEM(QuilloNewBoot)
VESTA_EMBEDDED_ITEM(QuilloNewBoot_brevano)
VESTA_EMBEDDED_ITEM(QuilloNewBoot_kelda)
VESTA_EMBEDDED_ITEM(QuilloOldBoot)
VESTA_EMBEDDED_ITEM(QuilloOldBoot_brevano)
VESTA_EMBEDDED_ITEM(QuilloOldBoot_kelda)
VESTA_EMBEDDED_ITEM(TolmKbNewBoot)
VESTA_EMBEDDED_ITEM(TolmKbNewBoot_brevano)
VESTA_EMBEDDED_ITEM(TolmKbNewBoot_kelda)
VESTA_EMBEDDED_ITEM(TolmKbOldBoot)
VESTA_EMBEDDED_ITEM(TolmKbOldBoot_brevano)
VESTA_EMBEDDED_ITEM(TolmKbOldBoot_kelda)
VESTA_EMBEDDED_ITEM(TolmKbAltNewBoot)
VESTA_EMBEDDED_ITEM(TolmKbAltNewBoot_brevano)
VESTA_EMBEDDED_ITEM(TolmKbAltNewBoot_kelda)
VESTA_EMBEDDED_ITEM(TolmKbAltOldBoot)
VESTA_EMBEDDED_ITEM(TolmKbAltOldBoot_brevano)
VESTA_EMBEDDED_ITEM(TolmKbAltOldBoot_kelda)
VESTA_EMBEDDED_ITEM(TolmKaNewBoot)
VESTA_EMBEDDED_ITEM(TolmKaNewBoot_brevano)
VESTA_EMBEDDED_ITEM(TolmKaNewBoot_kelda)
VESTA_EMBEDDED_ITEM(TolmKaOldBoot)
VESTA_EMBEDDED_ITEM(TolmKaOldBoot_brevano)
VESTA_EMBEDDED_ITEM(TolmKaOldBoot_kelda)
VESTA_EMBEDDED_ITEM(BriskoQuilloKernel)
VESTA_EMBEDDED_ITEM(TolmKeypadKernel)
VESTA_EMBEDDED_ITEM(ExpanderImage)
VESTA_EMBEDDED_ITEM(ExpanderImage_brevano)
VESTA_EMBEDDED_ITEM(ExpanderImage_kelda)
VESTA_EMBEDDED_ITEM(ExpanderKernel)
VESTA_EMBEDDED_ITEM(GsmFirstImage)
VESTA_EMBEDDED_ITEM(GsmFirstImage_brevano)
VESTA_EMBEDDED_ITEM(GsmFirstImage_kelda)
VESTA_EMBEDDED_ITEM(GsmSecondImage)
VESTA_EMBEDDED_ITEM(GsmSecondImage_brevano)
VESTA_EMBEDDED_ITEM(GsmSecondImage_kelda)
VESTA_EMBEDDED_ITEM(GsmOldHardwareImageA)
VESTA_EMBEDDED_ITEM(GsmOldHardwareImageB)
VESTA_EMBEDDED_ITEM(GsmFirstKernel)
VESTA_EMBEDDED_ITEM(GsmSecondKernel)
VESTA_EMBEDDED_ITEM(TransceiverImage)
VESTA_EMBEDDED_ITEM(TransceiverKernel)
VESTA_EMBEDDED_ITEM(PowerCardImage)
VESTA_EMBEDDED_ITEM(PowerCardKernel)
VESTA_EMBEDDED_ITEM(SirenImage)
VESTA_EMBEDDED_ITEM(SirenKernel)
VESTA_EMBEDDED_ITEM(IsolatorImage)
VESTA_EMBEDDED_ITEM(IsolatorKernel)
VESTA_EMBEDDED_ITEM(PowerSupplyImageA)
VESTA_EMBEDDED_ITEM(PowerSupplyImageB)
VESTA_EMBEDDED_ITEM(VoiceReferenceSet)
VESTA_EMBEDDED_ITEM(TelquoModemImage)
VESTA_EMBEDDED_ITEM(TelquoModemKernel)
VESTA_EMBEDDED_ITEM(StandardModemImage)
VESTA_EMBEDDED_ITEM(StandardModemKernel)
VESTA_EMBEDDED_ITEM(NetvoraKLoader)
VESTA_EMBEDDED_ITEM(NetvoraKFirmware)
VESTA_EMBEDDED_ITEM(NetvoraRPackageQX104)
VESTA_EMBEDDED_ITEM(NetvoraRPackageQX103)
VESTA_EMBEDDED_ITEM(ArveloPackageG)
VESTA_EMBEDDED_ITEM(ArveloPackageS)
VESTA_EMBEDDED_ITEM(OrbixManual)
VESTA_EMBEDDED_ITEM(OrbixPicture25)
VESTA_EMBEDDED_ITEM(OrbixPicture26)
VESTA_EMBEDDED_ITEM(OrbixPicture27)
VESTA_EMBEDDED_ITEM(OrbixPicture28)
VESTA_EMBEDDED_ITEM(OrbixProxiLock)
VESTA_EMBEDDED_ITEM(OrbixTastLock)
VESTA_EMBEDDED_ITEM(OrbixStrings)
VESTA_EMBEDDED_ITEM(OrbixApps)

constinit const FirmwareImage BootImage = VESTA_ITEM(BootImage);
// A const object at namespace scope normally has internal linkage; the extern declarations in
// catalogue.h are what make these visible to other files. An object added here therefore needs its
// extern line there too.
constinit const FirmwareImage LegacyUpdater = VESTA_ITEM(LegacyUpdater);
// With 50 records of 42 bytes the table is 2100 bytes long, and record n starts at 42 * n: record
// 3 at offset 126, the last one at 2058.
constinit const FirmwareImage IconTable = VESTA_ITEM(IconTable);
// Kernels have one item each and no brand variants, so they are plain images and do not go through
// imageForBrand.
constinit const FirmwareImage FlushReaderKernel = VESTA_ITEM(FlushReaderKernel);
constinit const FirmwareImage WallReaderKernel = VESTA_ITEM(WallReaderKernel);
constinit const FirmwareImage BriskoQuilloKernel = VESTA_ITEM(BriskoQuilloKernel);
constinit const FirmwareImage TolmKeypadKernel = VESTA_ITEM(TolmKeypadKernel);
constinit const FirmwareImage ExpanderKernel = VESTA_ITEM(ExpanderKernel);
// Unlike GsmFirstImage and GsmSecondImage, the old-hardware images are single items, so the
// selected brand has no influence on them.
constinit const FirmwareImage GsmOldHardwareImageA = VESTA_ITEM(GsmOldHardwareImageA);
constinit const FirmwareImage GsmOldHardwareImageB = VESTA_ITEM(GsmOldHardwareImageB);
constinit const FirmwareImage GsmFirstKernel = VESTA_ITEM(GsmFirstKernel);
constinit const FirmwareImage GsmSecondKernel = VESTA_ITEM(GsmSecondKernel);
constinit const FirmwareImage TransceiverImage = VESTA_ITEM(TransceiverImage);
constinit const FirmwareImage TransceiverKernel = VESTA_ITEM(TransceiverKernel);
constinit const FirmwareImage PowerCardImage = VESTA_ITEM(PowerCardImage);
constinit const FirmwareImage PowerCardKernel = VESTA_ITEM(PowerCardKernel);
// At 128 blocks of 128 bytes this image is 16384 bytes; the isolator image, with 64-byte blocks,
// is 8192. Block n starts at n times the device's own block size, so the two cannot share one
// constant.
constinit const FirmwareImage SirenImage = VESTA_ITEM(SirenImage);
constinit const FirmwareImage SirenKernel = VESTA_ITEM(SirenKernel);
constinit const FirmwareImage IsolatorImage = VESTA_ITEM(IsolatorImage);
constinit const FirmwareImage IsolatorKernel = VESTA_ITEM(IsolatorKernel);
constinit const FirmwareImage PowerSupplyImageA = VESTA_ITEM(PowerSupplyImageA);
constinit const FirmwareImage PowerSupplyImageB = VESTA_ITEM(PowerSupplyImageB);
// This item is over four million bytes, but the object holds just two addresses, so passing it by
// value costs nothing extra.
constinit const FirmwareImage VoiceReferenceSet = VESTA_ITEM(VoiceReferenceSet);
constinit const FirmwareImage TelquoModemImage = VESTA_ITEM(TelquoModemImage);
constinit const FirmwareImage TelquoModemKernel = VESTA_ITEM(TelquoModemKernel);
constinit const FirmwareImage StandardModemImage = VESTA_ITEM(StandardModemImage);
constinit const FirmwareImage StandardModemKernel = VESTA_ITEM(StandardModemKernel);
constinit const FirmwareImage NetvoraKLoader = VESTA_ITEM(NetvoraKLoader);
// Offsets run 0x4000 ahead of device addresses, so the identity bytes at offset 0xFED4 belong to
// device address 0xBED4.
constinit const FirmwareImage NetvoraKFirmware = VESTA_ITEM(NetvoraKFirmware);
// The packages are kept in their gzip form: size() is the length of the compressed file, not of
// the archive inside it.
constinit const FirmwareImage NetvoraRPackageQX104 = VESTA_ITEM(NetvoraRPackageQX104);
constinit const FirmwareImage NetvoraRPackageQX103 = VESTA_ITEM(NetvoraRPackageQX103);
constinit const FirmwareImage ArveloPackageG = VESTA_ITEM(ArveloPackageG);
constinit const FirmwareImage ArveloPackageS = VESTA_ITEM(ArveloPackageS);
// OrbixFiles below stores the addresses of these nine objects, so they must stay objects with
// static storage and cannot become temporaries.
constinit const FirmwareImage OrbixManual = VESTA_ITEM(OrbixManual);
constinit const FirmwareImage OrbixPicture25 = VESTA_ITEM(OrbixPicture25);
constinit const FirmwareImage OrbixPicture26 = VESTA_ITEM(OrbixPicture26);
constinit const FirmwareImage OrbixPicture27 = VESTA_ITEM(OrbixPicture27);
constinit const FirmwareImage OrbixPicture28 = VESTA_ITEM(OrbixPicture28);
constinit const FirmwareImage OrbixProxiLock = VESTA_ITEM(OrbixProxiLock);
constinit const FirmwareImage OrbixTastLock = VESTA_ITEM(OrbixTastLock);
constinit const FirmwareImage OrbixStrings = VESTA_ITEM(OrbixStrings);
constinit const FirmwareImage OrbixApps = VESTA_ITEM(OrbixApps);

// The index of a brand table expresses the brand and nothing else. Any other distinction, such as
// new or old boot, is a separate table that has to be chosen before imageForBrand is called.
constinit const BrandImages FlushReaderNewBoot = VESTA_BRAND_ITEMS(FlushReaderNewBoot);
constinit const BrandImages FlushReaderOldBoot = VESTA_BRAND_ITEMS(FlushReaderOldBoot);
constinit const BrandImages WallReaderNewBoot = VESTA_BRAND_ITEMS(WallReaderNewBoot);
constinit const BrandImages WallReaderOldBoot = VESTA_BRAND_ITEMS(WallReaderOldBoot);
constinit const BrandImages BriskoNewBoot = VESTA_BRAND_ITEMS(BriskoNewBoot);
constinit const BrandImages BriskoOldBoot = VESTA_BRAND_ITEMS(BriskoOldBoot);
constinit const BrandImages QuilloNewBoot = VESTA_BRAND_ITEMS(QuilloNewBoot);
constinit const BrandImages QuilloOldBoot = VESTA_BRAND_ITEMS(QuilloOldBoot);
constinit const BrandImages TolmKbNewBoot = VESTA_BRAND_ITEMS(TolmKbNewBoot);
constinit const BrandImages TolmKbOldBoot = VESTA_BRAND_ITEMS(TolmKbOldBoot);
// The Alt images are tables of their own for the same reason: a fourth entry in TolmKbNewBoot
// would be taken for a fourth brand.
constinit const BrandImages TolmKbAltNewBoot = VESTA_BRAND_ITEMS(TolmKbAltNewBoot);
constinit const BrandImages TolmKbAltOldBoot = VESTA_BRAND_ITEMS(TolmKbAltOldBoot);
constinit const BrandImages TolmKaNewBoot = VESTA_BRAND_ITEMS(TolmKaNewBoot);
constinit const BrandImages TolmKaOldBoot = VESTA_BRAND_ITEMS(TolmKaOldBoot);
constinit const BrandImages ExpanderImage = VESTA_BRAND_ITEMS(ExpanderImage);
// Offset = device address + 0x4000 here, so device address 0x4800 is found at offset 0x8800. The
// 64 KB old-hardware images have no such shift.
constinit const BrandImages GsmFirstImage = VESTA_BRAND_ITEMS(GsmFirstImage);
constinit const BrandImages GsmSecondImage = VESTA_BRAND_ITEMS(GsmSecondImage);

// Names and images are paired by hand, so move or change both together. The array length is
// written out here and in the header; with fewer than nine rows, the remaining entries would have
// an empty name and a null item pointer.
constinit const std::array<EmbeddedFile, 9> OrbixFiles{{
    {"man_orbix.pdf", &OrbixManual},
    {"25_siaip_pylon.bmp", &OrbixPicture25},
    {"26_sms_outgoing.bmp", &OrbixPicture26},
    {"27_chiamata_su_pylon.bmp", &OrbixPicture27},
    {"28_chiamata_su_lan.bmp", &OrbixPicture28},
    {"proxi_lock.gif", &OrbixProxiLock},
    {"tast_lock.gif", &OrbixTastLock},
    {"stringhe_orbix.bin", &OrbixStrings},
    {"orbix_apps.exe", &OrbixApps},
}};

// Index 2 gives the _kelda image and index 3 an empty one, so callers can test empty() instead of
// checking the range first. While currentBrand is still unfilled its brandIndex is 0, which
// selects the base brand's image and not an empty one.
FirmwareImage imageForBrand(const BrandImages& table, std::size_t brandIndex) {
    return brandIndex < table.size() ? table[brandIndex] : FirmwareImage();
}

// The count is a preprocessor value fixed when this file is compiled. Wrapping it in a function
// keeps callers independent of the macro.
std::size_t ImageCatalogue::vendorItemCount() {
    return VESTA_VENDOR_ITEM_COUNT;
}
