#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "devices/peripheral_kind.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PanelLink;

// Device registers every loader kind shares.
namespace DeviceRegister {
inline constexpr std::uint16_t information = 0x0406;
inline constexpr std::uint16_t identity = 0xFEC0;
inline constexpr std::uint16_t kernelStart = 0x0000;
inline constexpr std::uint16_t reset = 0x000A;
inline constexpr std::uint16_t rewriteApplication = 0x000B;
inline constexpr std::uint16_t isolatorControl = 0x011D;
} // namespace DeviceRegister

// One run of a bus device procedure: what it reports to, the link it owns
// and the kind it updates. The helpers report through the sink in the
// catalogue's words.
struct BusUpdate {
    ProgressSink& sink;
    ProcedureContext& context;
    const PeripheralSpec& spec;
    PanelLink& link;
    std::uint8_t bank = 0;
    DeviceBitmaps bitmaps{}; // as read from the panel
    int devicesUpdated = 0;
    // Logged as the procedure's last line when set, in place of the success texts.
    std::string notUpdatedLine{};
    // The panel refused a START already; the end does not ask it again.
    bool startRefused = false;

    // A message box with catalogue message n, caption "Message".
    void box(int message);
    // The same, its %d filled with the device number of `index`.
    void boxForDevice(int message, int index);
    void log(int message);
    void logForDevice(int message, int index);

    // Reads `length` bytes of the device at `index` in the kind's bank.
    std::optional<std::vector<std::uint8_t>> read(std::uint32_t address, std::uint32_t length, int index);
    bool write(std::span<const std::uint8_t> bytes, std::uint32_t address, int index);
    bool writeByte(std::uint8_t value, std::uint32_t address, int index);

    // Closes the link and opens it again on the same port; false when the open fails.
    bool reopenLink();
};

// True while the LAN link goes through a newer network board that this
// program has unlocked; such a board wants fresh connections now and then.
bool newerBoardUnlocked(const BusUpdate& run);
// After an unlock the board takes no greeting: reconnections go without one.
void forgetLanGreeting();

// The number the user sees for a device index.
inline int deviceNumber(int index) {
    return index + 1;
}

// Runs updateOne on every index of the selection in turn, until one ends the procedure.
enum class DeviceOutcome { Updated, Skipped, EndProcedure, FinishProcedure };
BusOutcome updateEachSelected(BusUpdate& run, DeviceBitmap selection,
                              DeviceOutcome (*updateOne)(BusUpdate& run, int index));
BusOutcome asBusOutcome(DeviceOutcome outcome);
