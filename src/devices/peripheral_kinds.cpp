#include "devices/device_kinds.h"
#include "images/device_secrets.h"
#include "panel/panel_tables.h"

// One row per bus device kind. The reader row is the engine's own shape;
// the others name what differs.
namespace PeripheralKinds {

namespace {

using namespace LayoutTable;

constexpr BitmapTables readerBitmaps{.configured = readersConfigured,
                                     .active = readersActive,
                                     .lost = readersLost,
                                     .excluded = readersExcluded,
                                     .bytes = 4};

constexpr LoaderParameters readerLoader{.commandRegister = 0x0404,
                                        .pauseAfterCommands = 500,
                                        .kernelRange = {0x2800, 0x041A},
                                        .kernelGaugeRange = 1000,
                                        .pauseBeforeReset = 50,
                                        .flashIdCode = &device_secrets::flashIdFamilyA};

constexpr LoaderParameters withGaugeRange(LoaderParameters loader, int range) {
    loader.kernelGaugeRange = range;
    return loader;
}

} // namespace

constinit const PeripheralSpec flushReader{
    .bankOffset = 1,
    .indexesVisited = 30,
    .bitmaps = readerBitmaps,
    .notFoundMessage = 8,
    .stopFailureMessage = 82,
    .progressMessage = 10,
    .wirelessSkipMessage = 9,
    .identityLength = 22,
    .applicationImage =
        [](std::size_t brand, bool newBoot) {
            return imageForBrand(newBoot ? FlushReaderNewBoot : FlushReaderOldBoot, brand);
        },
    .kernelImage = &FlushReaderKernel,
    .applicationRange = {0xE000, 0x2000},
    .loader = readerLoader,
    .updateDevices = updateReaders,
};

constinit const PeripheralSpec wallReader{
    .bankOffset = 1,
    .indexesVisited = 30,
    .bitmaps = readerBitmaps,
    .notFoundMessage = 13,
    .stopFailureMessage = 82,
    .progressMessage = 10,
    .wirelessSkipMessage = 9,
    .identityLength = 22,
    .applicationImage =
        [](std::size_t brand, bool newBoot) {
            return imageForBrand(newBoot ? WallReaderNewBoot : WallReaderOldBoot, brand);
        },
    .kernelImage = &WallReaderKernel,
    .applicationRange = {0xE000, 0x2000},
    .loader = withGaugeRange(readerLoader, 1500),
    .updateDevices = updateReaders,
};

// Images, kernel and application range depend on each keypad's model (keypads.cpp).
constinit const PeripheralSpec keypads{
    .bankOffset = 2,
    .indexesVisited = 15,
    .bitmaps = {.configured = keypadsConfigured, .kindB = keypadsKindB, .lost = keypadsLost, .bytes = 2},
    .notFoundMessage = 14,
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
    .updateDevices = updateKeypads,
};

constinit const PeripheralSpec expanders{
    .bankOffset = 3,
    .indexesVisited = 40,
    .bitmaps = {.configured = expandersConfigured, .lost = expandersLost, .bytes = 6},
    .notFoundMessage = 35,
    .progressMessage = 39,
    .wirelessSkipMessage = 36,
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
    .updateDevices = updateExpanders,
};

// Images, kernel and range depend on the hardware generation (gsm_communicator.cpp).
constinit const PeripheralSpec gsmCommunicator{
    .bankOffset = 7,
    .indexesVisited = 1,
    .bitmaps = {.configured = gsmConfigured, .lost = gsmLost, .bytes = 2},
    .foundInWholeBitmap = true,
    .notFoundMessage = 167,
    .missingLayoutMessage = 167,
    .progressMessage = 168,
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
    .updateDevices = updateGsmCommunicator,
};

constinit const PeripheralSpec transceiver{
    .bankOffset = 1,
    .indexesVisited = 30,
    .bitmaps = {.configured = readersConfigured, .lost = readersLost, .bytes = 4},
    .notFoundMessage = 11,
    .stopFailureMessage = 82,
    .progressMessage = 12,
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
    .updateDevices = updateTransceivers,
};

constinit const PeripheralSpec powerCard{
    .bankOffset = 75,
    .bankFollowsBrand = false,
    .indexesVisited = 1,
    .bitmaps = {.configured = powerCardConfigured, .lost = powerCardLost, .bytes = 2},
    .notFoundMessage = 205,
    .progressMessage = 206,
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
    .updateDevices = updatePowerCard,
};

constinit const PeripheralSpec sirens{
    .bankOffset = 69,
    .bankFollowsBrand = false,
    .indexesVisited = 10,
    .bitmaps = {.configured = sirensConfigured, .lost = sirensLost, .bytes = 2},
    .notFoundMessage = 161,
    .missingLayoutMessage = 161,
    .progressMessage = 162,
    .logWaitAfterStop = false,
    .prepareIsolators = false,
    .use128ByteFrames = true,
    .startOnFailureEnd = true,
    .updateDevices = updateSirens,
};

constinit const PeripheralSpec isolators{
    .bankOffset = 70,
    .bankFollowsBrand = false,
    .indexesVisited = 15,
    .progressMessage = 166,
    .pauseAfterStop = 300,
    .logWaitAfterStop = false,
    .prepareIsolators = false,
    .use128ByteFrames = true,
    .startOnFailureEnd = true,
    .updateDevices = updateIsolators,
};

} // namespace PeripheralKinds
