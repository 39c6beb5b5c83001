/*
 * Quiets the panel's bus for a device update, starts it again afterwards and wakes the isolators
 * in between. Refused stops and starts are shown to the user.
 */
#include "devices/bus_control.h"

#include "panel/panel_info.h"
#include "text/message_ids.h"

namespace {
constexpr int stopWrites = 4;
}

bool stopBus(BusUpdate& run) {
    for (int write = 0; write < stopWrites; ++write) {
        if (run.link.sendCommand(PanelRegister::stopBus) != 0) {
            run.box(run.spec.stopFailureMessage);
            return false;
        }
    }
    return true;
}

bool startBus(BusUpdate& run) {
    if (run.link.sendCommand(PanelRegister::startBus) == 0)
        return true;
    run.box(Msg::startBusFailed);
    run.startRefused = true;
    return false;
}

void prepareIsolators(BusUpdate& run) {
    const std::uint8_t wake = 0xF8;
    const std::uint8_t pass = 0x45;
    for (int page = 0; page < isolatorCount; ++page) {
        const auto isolator = static_cast<std::uint8_t>(page);
        // An isolator that does not answer is passed over without a message, and neither write's
        // failure ends the sweep over the others.
        if (run.link.writeFrame(&wake, DeviceRegister::isolatorControl, 1, isolatorBank, isolator) == 0)
            run.link.writeBlock(&pass, DeviceRegister::isolatorControl, 1, isolatorBank, isolator);
    }
}
