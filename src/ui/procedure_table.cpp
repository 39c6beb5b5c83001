#include "ui/procedure_table.h"

#include "ui/main_window_ids.h"

#include <algorithm>

using namespace MainWindowId;

std::span<const ProcedureEntry> procedureTable() {
    static const ProcedureEntry table[] = {
        // Update page.
        {ID_BUTTON1, {}},  // panel firmware update
        {ID_BUTTON2, {}},  // keypad update
        {ID_BUTTON3, {}},  // wall-mounted reader update
        {ID_BUTTON4, {}},  // flush-mounted reader update
        {ID_BUTTON5, {}},  // expansion update
        {ID_BUTTON6, {}},  // modem update
        {ID_BUTTON7, {}},  // voice board update (the voice button asks to stop while it runs)
        {ID_BUTTON8, {}},  // wireless transceiver update
        {ID_BUTTON11, {}}, // siren update
        {ID_BUTTON12, {}}, // isolator update
        {ID_BUTTON13, {}}, // GSM communicator update
        {ID_BUTTON14, {}}, // older network board: address dialog, then its update when confirmed
        {ID_BUTTON15, {}}, // save codes and keys
        {ID_BUTTON16, {}}, // restore codes and keys
        {ID_BUTTON17, {}}, // touch-screen keypad upgrade dialog
        {ID_BUTTON18, {}}, // panel model conversion
        {ID_BUTTON19, {}}, // scanPorts
        {ID_BUTTON22, {}}, // power card update
        {ID_BUTTON23, {}}, // power supply update
        {ID_BUTTON31, {}}, // touch-screen keypad documents and companion program
        {ID_BUTTON32, {}}, // newer network board upgrade dialog
        // "Debug" page.
        {ID_BUTTON9, {}},   // memory read
        {ID_BUTTON10, {}},  // memory write
        {ID_BUTTON21, {}},  // language file dump
        {ID_CHECKBOX2, {}}, // continuous read
        // "Comandi" page; the brand buttons run runForBrand with the brand list's index.
        {ID_BUTTON24, {}}, // GSM communicator scenario read
        {ID_BUTTON25, {}}, // searchPanel
        {ID_BUTTON26, {}}, // panel firmware update for a brand
        {ID_BUTTON27, {}}, // keypad update for a brand
        {ID_BUTTON28, {}}, // wall-mounted reader update for a brand
        {ID_BUTTON29, {}}, // flush-mounted reader update for a brand
        {ID_BUTTON30, {}}, // expansion update for a brand
        {ID_BUTTON33, {}}, // wireless transceiver update for a brand
        {ID_BUTTON34, {}}, // GSM communicator update for a brand
    };
    return table;
}

const ProcedureEntry* findProcedure(wxWindowID controlId) {
    const auto table = procedureTable();
    auto found = std::find_if(table.begin(), table.end(),
                              [controlId](const ProcedureEntry& e) { return e.controlId == controlId; });
    return found == table.end() ? nullptr : &*found;
}
