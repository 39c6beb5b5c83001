#pragma once

#include "devices/device_bitmap.h"
#include "images/catalogue.h"
#include "text/message_ids.h"

#include <array>
#include <cstdint>
#include <vector>

struct BusUpdate;

// Addresses [first, first + length) of a device's 64 KB address space.
struct AddressRange {
    std::uint32_t first = 0;
    std::uint32_t length = 0;

    std::uint32_t end() const { return first + length; }
};

// What a failed loader step does to the procedure.
enum class OnFailure {
    NextDevice,      // the device is left as it is; the procedure goes on with the next one
    GoOn,            // the procedure goes on with the same device
    EndProcedure,    // the procedure ends without success texts
    FinishProcedure, // straight to the final steps: START and the success texts
};

// How a failed RESET is reported.
enum class ResetFailureReport { Box, LogLine };

// The loader protocol of one kind: commands, kernel, application, reset.
struct LoaderParameters {
    std::uint16_t commandRegister = 0x0404;
    unsigned pauseAfterCommands = 500; // ms
    AddressRange kernelRange{};
    int kernelGaugeRange = 1000;
    unsigned pauseBeforeReset = 50; // ms
    const std::array<std::uint8_t, 7>* flashIdCode = nullptr;
    bool scrambledImages = false;

    OnFailure commandFailure = OnFailure::NextDevice;
    OnFailure autoexecutionFailure = OnFailure::EndProcedure;
    // Keypads and expanders ask whether to retry a failed application write.
    bool retryApplicationWrite = false;
    ResetFailureReport resetFailure = ResetFailureReport::Box;
    // The power card lets the window catch up on all its pending events after the kernel.
    bool drainEventsAfterKernel = false;
};

// The layout tables of a kind's bitmaps (PanelInfo::layoutAddress); -1 when
// the kind has no such bitmap.
struct BitmapTables {
    int configured = -1;
    int active = -1;
    int kindB = -1;
    int lost = -1;
    int excluded = -1;
    int bytes = 0;
};

// How a procedure ended its work on the devices.
enum class BusOutcome {
    Done,   // the final steps follow: START and the success texts
    Failed, // the procedure ends without success texts
};

// The kind's own loop over the selected devices, between STOP and START.
using UpdateDevices = BusOutcome (*)(BusUpdate& run, DeviceBitmap selection);

// One bus device kind as the update engine sees it.
struct PeripheralSpec {
    // Where the devices sit: bank brandPage + bankOffset, or the fixed bank bankOffset.
    std::uint8_t bankOffset = 0;
    bool bankFollowsBrand = true;
    int indexesVisited = 0;

    // Which devices to update. Without a configured table the kind has no
    // bitmaps and every index visited is a candidate.
    BitmapTables bitmaps{};
    // Only the GSM communicator: the whole bitmap decides whether anything is
    // found, though only the visited indexes are updated.
    bool foundInWholeBitmap = false;

    // Texts (catalogue numbers).
    int notFoundMessage = 0;
    int missingLayoutMessage = Msg::wrongPanelType;
    int stopFailureMessage = Msg::commandsRefusedAtStop;
    int progressMessage = 0;
    int wirelessSkipMessage = -1;

    // The bus around the device loop.
    unsigned pauseAfterStop = 500; // ms
    bool logWaitAfterStop = true;
    bool prepareIsolators = true;
    bool use128ByteFrames = false;
    // Sirens, isolators and the GSM communicator leave the bus running on every end.
    bool startOnFailureEnd = false;
    int startWrites = 1;
    // The transceiver closes with its not-found text when it programmed nothing,
    // and says nothing more after a failed START.
    bool successTextsNeedAnUpdate = false;

    // The device's information block (0x0406) and identity block (0xFEC0).
    std::uint32_t informationLength = 4;
    std::uint32_t identityLength = 22;

    // Images: the kind's application image for a brand index and boot loader
    // (kinds without boot variants ignore it), and its kernel image.
    FirmwareImage (*applicationImage)(std::size_t brandIndex, bool newBoot) = nullptr;
    const FirmwareImage* kernelImage = nullptr;
    AddressRange applicationRange{};
    LoaderParameters loader{};
    // Every image and kernel the kind may send for a brand index, checked
    // before anything is written (placeholder firmware never reaches a real device).
    std::vector<FirmwareImage> (*imagesSent)(std::size_t brandIndex) = nullptr;

    UpdateDevices updateDevices = nullptr;
};

// The rows, one per kind.
namespace PeripheralKinds {
extern const PeripheralSpec flushReader;
extern const PeripheralSpec wallReader;
extern const PeripheralSpec keypads;
extern const PeripheralSpec expanders;
extern const PeripheralSpec gsmCommunicator;
extern const PeripheralSpec transceiver;
extern const PeripheralSpec powerCard;
extern const PeripheralSpec sirens;
extern const PeripheralSpec isolators;
} // namespace PeripheralKinds
