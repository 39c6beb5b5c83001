/*
 * Constant data that fits the shared update procedure to one kind of bus device.
 * runPeripheralUpdate has a row's imagesSent list checked before it opens the link, then uses the
 * bank and bitmap fields to pick devices and calls the row's updateDevices between STOP and START.
 * That loop reaches the same row through BusUpdate::spec for its loader values and images. A field
 * that a row leaves out keeps its default from the struct, so changing a default changes the rows
 * that are silent about it.
 */
#include "devices/device_kinds.h"
#include "images/device_secrets.h"
#include "panel/panel_tables.h"
#include "text/message_ids.h"

// One row per bus device kind. The reader row is the engine's own shape;
// the others name what differs.
namespace PeripheralKinds {

namespace {

using namespace LayoutTable;

// Shared by both reader rows. kindB stays -1, so readBitmaps skips it. Four bytes hold 32 bits,
// enough for the 30 indexes visited; going past 32 would need more bytes here too.
constexpr BitmapTables readerBitmaps{.configured = readersConfigured,
                                     .active = readersActive,
                                     .lost = readersLost,
                                     .excluded = readersExcluded,
                                     .bytes = 4};

// Ranges are start and length, not start and end: 0x2800 + 0x041A ends, exclusive, at 0x2C1A,
// which is 1050 bytes. The failure fields keep their defaults, so a failed autoexecution ends the
// procedure here.
constexpr LoaderParameters readerLoader{.commandRegister = 0x0404,
                                        .pauseAfterCommands = 500,
                                        .kernelRange = {0x2800, 0x041A},
                                        .kernelGaugeRange = 1000,
                                        .pauseBeforeReset = 50,
                                        .flashIdCode = &device_secrets::flashIdFamilyA};

// Changes its own copy, so readerLoader keeps 1000 for the flush reader. It is constexpr because a
// constinit row must be initialised at compile time.
constexpr LoaderParameters withGaugeRange(LoaderParameters loader, int range) {
    loader.kernelGaugeRange = range;
    return loader;
}

} // namespace

// The application range runs from 0xE000 to 0x10000, the top of the address space; end() is 32
// bits wide, so it does not wrap to 0. Designators must follow the field order of PeripheralSpec
// or the row does not compile.
constinit const PeripheralSpec flushReader{
    .bankOffset = 1,
    .indexesVisited = 30,
    .bitmaps = readerBitmaps,
    .notFoundMessage = Msg::noFlushReaderFoundLine,
    .stopFailureMessage = Msg::stopBusFailed,
    .progressMessage = Msg::updatingReaderLine,
    .wirelessSkipMessage = Msg::wirelessReaderSkippedLine,
    .identityLength = 22,
    .applicationImage =
        [](std::size_t brand, bool newBoot) {
            // Runs when the image is asked for, not when the row is built, so the boot loader can
            // be read from the device first.
            return imageForBrand(newBoot ? FlushReaderNewBoot : FlushReaderOldBoot, brand);
        },
    .kernelImage = &FlushReaderKernel,
    .applicationRange = {0xE000, 0x2000},
    .loader = readerLoader,
    .imagesSent =
        [](std::size_t brand) {
            // Both boot variants are listed because the list is needed before the link is open,
            // when no device has yet shown which boot loader it has.
            return std::vector{imageForBrand(FlushReaderNewBoot, brand),
                               imageForBrand(FlushReaderOldBoot, brand), FlushReaderKernel};
        },
    .updateDevices = updateReaders,
};

// Shares bank, bitmaps and loop with flushReader, so a change to readerBitmaps or updateReaders
// affects both. The images, the not-found text and the kernel gauge range, 1500 instead of 1000,
// differ.
constinit const PeripheralSpec wallReader{
    .bankOffset = 1,
    .indexesVisited = 30,
    .bitmaps = readerBitmaps,
    .notFoundMessage = Msg::noWallReaderFoundLine,
    .stopFailureMessage = Msg::stopBusFailed,
    .progressMessage = Msg::updatingReaderLine,
    .wirelessSkipMessage = Msg::wirelessReaderSkippedLine,
    .identityLength = 22,
    .applicationImage =
        [](std::size_t brand, bool newBoot) {
            return imageForBrand(newBoot ? WallReaderNewBoot : WallReaderOldBoot, brand);
        },
    .kernelImage = &WallReaderKernel,
    .applicationRange = {0xE000, 0x2000},
    .loader = withGaugeRange(readerLoader, 1500),
    .imagesSent =
        [](std::size_t brand) {
            return std::vector{imageForBrand(WallReaderNewBoot, brand),
                               imageForBrand(WallReaderOldBoot, brand), WallReaderKernel};
        },
    .updateDevices = updateReaders,
};

// Images, kernel and application range depend on each keypad's model (keypads.cpp).
constinit const PeripheralSpec keypads{
    .bankOffset = 2,
    .indexesVisited = 15,
    .bitmaps = {.configured = keypadsConfigured, .kindB = keypadsKindB, .lost = keypadsLost, .bytes = 2},
    .notFoundMessage = Msg::noKeypadFoundLine,
    .startWrites = 2,
    .identityLength = 26,
    .loader = {.commandRegister = 0x0454,
               .pauseAfterCommands = 100,
               .kernelRange = {0x0400, 0x060E},
               .kernelGaugeRange = 1500,
               .pauseBeforeReset = 100,
               .flashIdCode = &device_secrets::flashIdFamilyB,
               .scrambledImages = true,
               .autoexecutionFailure = OnFailure::GoOn,
               .retryApplicationWrite = true},
    .imagesSent =
        [](std::size_t brand) {
            // Two kernels and then ten brand images, twelve entries in all. The list spans all
            // models because the connected keypads have not been read when it is checked.
            std::vector<FirmwareImage> images{BriskoQuilloKernel, TolmKeypadKernel};
            // A table that updateKeypads can choose but that is absent here would have its image
            // sent without the check, so both places must change together.
            for (const BrandImages* table :
                 {&BriskoNewBoot, &BriskoOldBoot, &QuilloNewBoot, &QuilloOldBoot, &TolmKbNewBoot,
                  &TolmKbOldBoot, &TolmKbAltNewBoot, &TolmKbAltOldBoot, &TolmKaNewBoot, &TolmKaOldBoot})
                images.push_back(imageForBrand(*table, brand));
            return images;
        },
    .updateDevices = updateKeypads,
};

// Six bitmap bytes give 48 bits for 40 indexes. Unlike the readers, an expander that fails
// autoexecution does not end the procedure, and its kernel, from the same start, reaches up to
// 0x2E0E.
constinit const PeripheralSpec expanders{
    .bankOffset = 3,
    .indexesVisited = 40,
    .bitmaps = {.configured = expandersConfigured, .lost = expandersLost, .bytes = 6},
    .notFoundMessage = Msg::noExpanderFoundLine,
    .progressMessage = Msg::updatingExpanderLine,
    .wirelessSkipMessage = Msg::wirelessExpanderSkippedLine,
    .informationLength = 12,
    .identityLength = 16,
    .applicationImage = [](std::size_t brand, bool) { return imageForBrand(ExpanderImage, brand); },
    .kernelImage = &ExpanderKernel,
    .applicationRange = {0xE000, 0x2000},
    .loader = {.commandRegister = 0x0404,
               .pauseAfterCommands = 500,
               .kernelRange = {0x2800, 0x060E},
               .kernelGaugeRange = 1500,
               .pauseBeforeReset = 50,
               .flashIdCode = &device_secrets::flashIdFamilyA,
               .autoexecutionFailure = OnFailure::GoOn,
               .retryApplicationWrite = true,
               .resetFailure = ResetFailureReport::LogLine},
    .imagesSent =
        [](std::size_t brand) {
            return std::vector{imageForBrand(ExpanderImage, brand), ExpanderKernel};
        },
    .updateDevices = updateExpanders,
};

// Images, kernel and range depend on the hardware generation (gsm_communicator.cpp).
constinit const PeripheralSpec gsmCommunicator{
    .bankOffset = 7,
    .indexesVisited = 1,
    .bitmaps = {.configured = gsmConfigured, .lost = gsmLost, .bytes = 2},
    .foundInWholeBitmap = true,
    .notFoundMessage = Msg::noGsmCommunicatorFoundLine,
    .missingLayoutMessage = Msg::noGsmCommunicatorFoundLine,
    .progressMessage = Msg::updatingGsmCommunicatorLine,
    .startOnFailureEnd = true,
    .identityLength = 26,
    .loader = {.commandRegister = 0x040E,
               .pauseAfterCommands = 500,
               .kernelRange = {0x0400, 0x0802},
               .kernelGaugeRange = 2000,
               .pauseBeforeReset = 50,
               .flashIdCode = &device_secrets::flashIdFamilyB,
               .scrambledImages = true,
               .commandFailure = OnFailure::EndProcedure},
    .imagesSent =
        [](std::size_t brand) {
            // The first two images follow the brand and the old-hardware ones do not. All are
            // listed because the hardware generation is not known before the link is open.
            return std::vector{imageForBrand(GsmFirstImage, brand),
                               imageForBrand(GsmSecondImage, brand),
                               GsmOldHardwareImageA,
                               GsmOldHardwareImageB,
                               GsmFirstKernel,
                               GsmSecondKernel};
        },
    .updateDevices = updateGsmCommunicator,
};

// Looks in the readers' bank and in their configured and lost tables, so a selection alone does
// not prove that a transceiver exists; successTextsNeedAnUpdate lets finish report not found when
// nothing was programmed. The application spans 0x4000 to 0x10000, 48 KB against the readers' 8
// KB.
constinit const PeripheralSpec transceiver{
    .bankOffset = 1,
    .indexesVisited = 30,
    .bitmaps = {.configured = readersConfigured, .lost = readersLost, .bytes = 4},
    .notFoundMessage = Msg::noTransceiverFoundLine,
    .stopFailureMessage = Msg::stopBusFailed,
    .progressMessage = Msg::updatingTransceiverLine,
    .successTextsNeedAnUpdate = true,
    .applicationImage = [](std::size_t, bool) { return TransceiverImage; },
    .kernelImage = &TransceiverKernel,
    .applicationRange = {0x4000, 0xC000},
    .loader = {.commandRegister = 0x0404,
               .pauseAfterCommands = 100,
               .kernelRange = {0x0400, 0x060E},
               .kernelGaugeRange = 1500,
               .pauseBeforeReset = 100,
               .flashIdCode = &device_secrets::flashIdFamilyC,
               .scrambledImages = true,
               .autoexecutionFailure = OnFailure::GoOn},
    .imagesSent =
        [](std::size_t) {
            return std::vector{TransceiverImage, TransceiverKernel};
        },
    .updateDevices = updateTransceivers,
};

// With bankFollowsBrand false, bankOf gives 75 whatever the current brand. The two bitmap bytes
// carry 16 bits, but a single index is visited.
constinit const PeripheralSpec powerCard{
    .bankOffset = 75,
    .bankFollowsBrand = false,
    .indexesVisited = 1,
    .bitmaps = {.configured = powerCardConfigured, .lost = powerCardLost, .bytes = 2},
    .notFoundMessage = Msg::powerCardNotEnrolledLine,
    .progressMessage = Msg::powerUpdateInProgressLine,
    .logWaitAfterStop = false,
    .prepareIsolators = false,
    .identityLength = 16,
    .applicationImage = [](std::size_t, bool) { return PowerCardImage; },
    .kernelImage = &PowerCardKernel,
    .applicationRange = {0xE000, 0x2000},
    .loader = {.commandRegister = 0x0404,
               .pauseAfterCommands = 500,
               .kernelRange = {0x2400, 0x060E},
               .kernelGaugeRange = 1450,
               .pauseBeforeReset = 50,
               .flashIdCode = &device_secrets::flashIdFamilyA,
               .commandFailure = OnFailure::FinishProcedure,
               .autoexecutionFailure = OnFailure::GoOn,
               .resetFailure = ResetFailureReport::LogLine,
               .drainEventsAfterKernel = true},
    .imagesSent =
        [](std::size_t) {
            return std::vector{PowerCardImage, PowerCardKernel};
        },
    .updateDevices = updatePowerCard,
};

// The image pointers stay null and the loader ranges empty, so updateSirens must bring its own and
// must not call through this row. A panel without the siren tables gets the same text as one with
// no sirens.
constinit const PeripheralSpec sirens{
    .bankOffset = 69,
    .bankFollowsBrand = false,
    .indexesVisited = 10,
    .bitmaps = {.configured = sirensConfigured, .lost = sirensLost, .bytes = 2},
    .notFoundMessage = Msg::noSirenFoundLine,
    .missingLayoutMessage = Msg::noSirenFoundLine,
    .progressMessage = Msg::updatingSirenLine,
    .logWaitAfterStop = false,
    .prepareIsolators = false,
    .use128ByteFrames = true,
    .startOnFailureEnd = true,
    .imagesSent =
        [](std::size_t) {
            return std::vector{SirenImage, SirenKernel};
        },
    .updateDevices = updateSirens,
};

// With no configured table, selectForUpdate hands over the first 15 indexes without reading a
// bitmap. The not-found text can therefore stay 0, and updateIsolators must cope with indexes
// where no device answers.
constinit const PeripheralSpec isolators{
    .bankOffset = 70,
    .bankFollowsBrand = false,
    .indexesVisited = 15,
    .progressMessage = Msg::updatingIsolatorLine,
    .pauseAfterStop = 300,
    .logWaitAfterStop = false,
    .prepareIsolators = false,
    .use128ByteFrames = true,
    .startOnFailureEnd = true,
    .imagesSent =
        [](std::size_t) {
            return std::vector{IsolatorImage, IsolatorKernel};
        },
    .updateDevices = updateIsolators,
};

} // namespace PeripheralKinds
