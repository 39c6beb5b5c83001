#pragma once

// Every item the program carries, by name, grouped by device. An item is a
// read-only FirmwareImage; its length is the item's own (items.cmake lists
// them all, README.md says what each one is).
//
// Brand-indexed tables (BrandImages) hold one image per brand row and are
// indexed by currentBrand.brandIndex: [0] base brand, [1] Brevano, [2] Kelda.
// imageForBrand() is the bounds-safe way to index them.
//
// Memory images hold a device's address space at offset = device address
// (the GSM communicator's 80 KB images and the older network board's
// firmware: offset = device address + 0x4000). "Scrambled" images are stored
// through ImageScrambleTable; everything else, kernels included, is plain.

#include "images/brand_table.h"
#include "images/firmware_image.h"
#include "images/scramble_table.h"

#include <array>
#include <cstddef>
#include <string_view>

using BrandImages = std::array<FirmwareImage, ImageCatalogue::brandCount>;

// The table's image for a brand index; an empty image for an index beyond it.
FirmwareImage imageForBrand(const BrandImages& table, std::size_t brandIndex);

namespace ImageCatalogue {
// How many items came from real vendor files at build time; 0 means every
// item holds generated placeholder contents.
std::size_t vendorItemCount();
} // namespace ImageCatalogue

// --- Control panel (panel application images: see BrandRecord / panelImage) ---
extern const FirmwareImage BootImage; // 64 KB boot area; kernel = offsets 0x400..; 0xFF from 0xAB6 to 0xFFFB
extern const FirmwareImage
    LegacyUpdater; // stand-alone updater to release 2.11B, written as LegacyUpdaterFileName
extern const FirmwareImage IconTable; // 50 default icon records of 42 bytes: 16, 20, then 40 bitmap bytes
inline constexpr std::string_view LegacyUpdaterFileName = "upd211.exe";

// --- Proximity readers (plain; application 0xE000-0xFFFF; kernel 0x2800-0x2C19) ---
extern const BrandImages FlushReaderNewBoot;
extern const BrandImages FlushReaderOldBoot;
extern const FirmwareImage FlushReaderKernel;
extern const BrandImages WallReaderNewBoot;
extern const BrandImages WallReaderOldBoot;
extern const FirmwareImage WallReaderKernel;

// --- Keypads (scrambled; Brisko 0x4000-0xFFFF, the others 0x4800-0xFFFF; kernels 0x0400-0x0A0D) ---
extern const BrandImages BriskoNewBoot;
extern const BrandImages BriskoOldBoot;
extern const BrandImages QuilloNewBoot;
extern const BrandImages QuilloOldBoot;
extern const BrandImages TolmKbNewBoot;
extern const BrandImages TolmKbOldBoot;
extern const BrandImages TolmKbAltNewBoot; // identity bytes 24-25 = 0xA5, 0xA5
extern const BrandImages TolmKbAltOldBoot;
extern const BrandImages TolmKaNewBoot;
extern const BrandImages TolmKaOldBoot;
extern const FirmwareImage BriskoQuilloKernel;
extern const FirmwareImage TolmKeypadKernel; // TOLM-KA and TOLM-KB

// --- Ramex expanders (plain; application 0xE000-0xFFFF; kernel 0x2800-0x2E0D) ---
extern const BrandImages ExpanderImage;
extern const FirmwareImage ExpanderKernel;

// --- Tolm-GSM communicator (scrambled; kernels 0x0400-0x0C01) ---
extern const BrandImages GsmFirstImage;          // 80 KB; offsets 0x4000-0x13FFF go to device 0x0000
extern const BrandImages GsmSecondImage;         // 80 KB; the same layout
extern const FirmwareImage GsmOldHardwareImageA; // 64 KB, application 0x4800-0xFFFF; with GsmFirstKernel
extern const FirmwareImage GsmOldHardwareImageB; // the same layout; with GsmSecondKernel
extern const FirmwareImage GsmFirstKernel;
extern const FirmwareImage GsmSecondKernel; // current hardware and old-hardware image B

// --- Wireless transceiver (image scrambled, application 0x4000-0xFFFF; kernel 0x0400-0x0A0D) ---
extern const FirmwareImage TransceiverImage;
extern const FirmwareImage TransceiverKernel;

// --- Power card (plain; application 0xE000-0xFFFF; kernel 0x2400-0x2A0D) ---
extern const FirmwareImage PowerCardImage;
extern const FirmwareImage PowerCardKernel;

// --- Calla-B sirens and bus isolators (plain block images and their kernels) ---
extern const FirmwareImage SirenImage;     // 128 blocks of 128 bytes
extern const FirmwareImage SirenKernel;    // 546 bytes, written to 0x0400
extern const FirmwareImage IsolatorImage;  // 128 blocks of 64 bytes
extern const FirmwareImage IsolatorKernel; // 477 bytes, written to 0x01A0

// --- Power supplies (plain memory images; application from 0x8000, five bytes at 0x1000) ---
extern const FirmwareImage PowerSupplyImageA; // model byte 0x3C
extern const FirmwareImage PowerSupplyImageB; // model byte 0xA0

// --- Voice board ---
extern const FirmwareImage VoiceReferenceSet; // the whole 0x420000-byte voice memory of release 5.00

// --- Modems (kernels: the first 1536 bytes go to 0x0400) ---
extern const FirmwareImage TelquoModemImage; // plain; application 0xA000-0xFFFF
extern const FirmwareImage TelquoModemKernel;
extern const FirmwareImage StandardModemImage; // scrambled; application 0x4000-0xFFFF
extern const FirmwareImage StandardModemKernel;

// --- Older network board (Netvora/K) ---
extern const FirmwareImage NetvoraKLoader; // 1792 bytes, sent whole
extern const FirmwareImage
    NetvoraKFirmware; // 80 KB; offsets 0x4000-0x13FFE are sent; identity at 0xFED4-0xFED9

// --- FTP upgrade packages ---
extern const FirmwareImage NetvoraRPackageQX104; // gzip of a tar archive; boards with /etc/NVR_AM1705
extern const FirmwareImage NetvoraRPackageQX103; // gzip of a tar archive; boards with /etc/ethers only
extern const FirmwareImage ArveloPackageG;       // gzip of "ARVELO_UPGRADE.cpio"; MODEL_QTV740
extern const FirmwareImage ArveloPackageS;       // gzip of "ARVELO_UPGRADE.cpio"; MODEL_RZ820

// --- Touch-screen keypad companion files, written by the "Orbix" button ---
extern const FirmwareImage OrbixManual;    // "man_orbix.pdf"
extern const FirmwareImage OrbixPicture25; // "25_siaip_pylon.bmp"
extern const FirmwareImage OrbixPicture26; // "26_sms_outgoing.bmp"
extern const FirmwareImage OrbixPicture27; // "27_chiamata_su_pylon.bmp"
extern const FirmwareImage OrbixPicture28; // "28_chiamata_su_lan.bmp"
extern const FirmwareImage OrbixProxiLock; // "proxi_lock.gif"
extern const FirmwareImage OrbixTastLock;  // "tast_lock.gif"
extern const FirmwareImage OrbixStrings;   // "stringhe_orbix.bin"
extern const FirmwareImage OrbixApps;      // "orbix_apps.exe", the companion program

struct EmbeddedFile {
    std::string_view fileName;
    const FirmwareImage* item;
};

// The nine files in the order they are written; the manual first.
extern const std::array<EmbeddedFile, 9> OrbixFiles;
