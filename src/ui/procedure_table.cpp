#include "ui/procedure_table.h"

#include "devices/modem_update.h"
#include "devices/older_board_update.h"
#include "devices/peripheral_update.h"
#include "devices/power_supply_update.h"
#include "devices/voice_update.h"
#include "panel/codes_and_keys.h"
#include "panel/high_speed_switch.h"
#include "panel/panel_commands.h"
#include "panel/panel_firmware_update.h"
#include "panel/panel_model_conversion.h"
#include "service/debug_commands.h"
#include "service/language_export.h"
#include "service/orbix_documents.h"
#include "service/scenario_read.h"
#include "ui/main_window_ids.h"

#include <algorithm>

using namespace MainWindowId;

namespace {

const Procedure panelFirmwareUpdate = PanelFirmwareUpdate;

Procedure peripheralUpdate(const PeripheralSpec& kind) {
    return [&kind](ProgressSink& sink, ProcedureContext& context) {
        runPeripheralUpdate(sink, context, kind);
        return 0;
    };
}

// A brand button of the "Comandi" page: `update` with the chosen brand's
// images or brand index. Missing while `update` is, so that a missing update
// cannot leave the link on the chosen brand's key.
Procedure forBrand(BrandRunTarget target, Procedure update) {
    if (!update)
        return {};
    return [target, update](ProgressSink& sink, ProcedureContext& context) {
        int result = 1;
        const bool ran = runForBrand(sink, context, context.brandIndex, target,
                                     [&](ProgressSink& s, ProcedureContext& c) { result = update(s, c); });
        return ran ? result : 1;
    };
}

Procedure peripheralUpdateForBrand(const PeripheralSpec& kind) {
    return forBrand(BrandRunTarget::Device, peripheralUpdate(kind));
}

// A procedure that reports everything through the sink.
Procedure withoutResult(void (*procedure)(ProgressSink&, ProcedureContext&)) {
    return [procedure](ProgressSink& sink, ProcedureContext& context) {
        procedure(sink, context);
        return 0;
    };
}

int searchPanelForPort(ProgressSink& sink, ProcedureContext& context) {
    return scanPorts(sink, context) != 0 ? 0 : 1;
}

int searchBrand(ProgressSink& sink, ProcedureContext& context) {
    const BrandSearchResult result = searchPanel(sink, context);
    context.foundBrandText = result.foundText;
    return result.found ? 0 : 1;
}

int switchLinkToHighSpeed(ProgressSink& sink, ProcedureContext& context) {
    const HighSpeedOutcome outcome = switchToHighSpeed(sink, context.debugPortNumber);
    return outcome == HighSpeedOutcome::PanelAnswered || outcome == HighSpeedOutcome::SwitchCommanded ? 0 : 1;
}

int readDebugMemory(ProgressSink&, ProcedureContext& context) {
    return context.debugPage ? runDebugRead(*context.debugPage) : 1;
}

int writeDebugMemory(ProgressSink&, ProcedureContext& context) {
    return context.debugPage ? runDebugWrite(*context.debugPage) : 1;
}

int handOutOrbix(ProgressSink& sink, ProcedureContext& context) {
    return handOutOrbixDocuments(sink, context);
}

} // namespace

std::span<const ProcedureEntry> procedureTable() {
    static const ProcedureEntry table[] = {
        // Update page.
        {ID_BUTTON1, panelFirmwareUpdate},                            // panel firmware update
        {ID_BUTTON2, peripheralUpdate(PeripheralKinds::keypads)},     // keypad update
        {ID_BUTTON3, peripheralUpdate(PeripheralKinds::wallReader)},  // wall-mounted reader update
        {ID_BUTTON4, peripheralUpdate(PeripheralKinds::flushReader)}, // flush-mounted reader update
        {ID_BUTTON5, peripheralUpdate(PeripheralKinds::expanders)},   // expansion update
        {ID_BUTTON6, withoutResult(runModemUpdate)},                  // modem update
        {ID_BUTTON7,
         withoutResult(runVoiceUpdate)}, // voice board update (the voice button asks to stop while it runs)
        {ID_BUTTON8, peripheralUpdate(PeripheralKinds::transceiver)},      // wireless transceiver update
        {ID_BUTTON11, peripheralUpdate(PeripheralKinds::sirens)},          // siren update
        {ID_BUTTON12, peripheralUpdate(PeripheralKinds::isolators)},       // isolator update
        {ID_BUTTON13, peripheralUpdate(PeripheralKinds::gsmCommunicator)}, // GSM communicator update
        // older network board: the frame shows its address dialog first, then this when confirmed
        {ID_BUTTON14, withoutResult(runOlderBoardUpdate)},
        {ID_BUTTON15, SaveCodesAndKeys},    // save codes and keys
        {ID_BUTTON16, RestoreCodesAndKeys}, // restore codes and keys
        {ID_BUTTON17, {}},                  // touch-screen keypad upgrade dialog: the window opens update_arv
        {ID_BUTTON18, ConvertPanelModels},  // panel model conversion
        {ID_BUTTON19, searchPanelForPort},  // scanPorts
        {ID_BUTTON22, peripheralUpdate(PeripheralKinds::powerCard)}, // power card update
        {ID_BUTTON23, withoutResult(runPowerSupplyUpdate)},          // power supply update
        {ID_BUTTON31, handOutOrbix}, // touch-screen keypad documents and companion program
        {ID_BUTTON32, {}},           // newer network board upgrade dialog: the window opens update_nvr
        // "Debug" page.
        {ID_BUTTON9, readDebugMemory},          // memory read (also each tick of the page's continuous read)
        {ID_BUTTON10, writeDebugMemory},        // memory write
        {ID_BUTTON21, exportSecondLanguage},    // language file dump
        {ID_CHECKBOX11, switchLinkToHighSpeed}, // "115200 bps", on the page's port
        // "Comandi" page; the brand buttons run runForBrand with the brand list's index.
        {ID_BUTTON24, readGsmScenario}, // GSM communicator scenario read
        {ID_BUTTON25, searchBrand},     // searchPanel
        // panel firmware update for a brand
        {ID_BUTTON26, forBrand(BrandRunTarget::PanelFirmware, panelFirmwareUpdate)},
        {ID_BUTTON27, peripheralUpdateForBrand(PeripheralKinds::keypads)}, // keypad update for a brand
        {ID_BUTTON28,
         peripheralUpdateForBrand(PeripheralKinds::wallReader)}, // wall-mounted reader update for a brand
        {ID_BUTTON29,
         peripheralUpdateForBrand(PeripheralKinds::flushReader)}, // flush-mounted reader update for a brand
        {ID_BUTTON30, peripheralUpdateForBrand(PeripheralKinds::expanders)}, // expansion update for a brand
        {ID_BUTTON33,
         peripheralUpdateForBrand(PeripheralKinds::transceiver)}, // wireless transceiver update for a brand
        {ID_BUTTON34,
         peripheralUpdateForBrand(PeripheralKinds::gsmCommunicator)}, // GSM communicator update for a brand
    };
    return table;
}

const ProcedureEntry* findProcedure(wxWindowID controlId) {
    const auto table = procedureTable();
    auto found = std::find_if(table.begin(), table.end(),
                              [controlId](const ProcedureEntry& e) { return e.controlId == controlId; });
    return found == table.end() ? nullptr : &*found;
}
