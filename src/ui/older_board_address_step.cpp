/*
 * The outcome comes from the shared link's flag; ShowModal's return value is ignored.
 */
#include "ui/older_board_address_step.h"

#include "link/lan_link.h"
#include "ui/scelta_ip.h"

bool confirmOlderBoardAddress(scelta_ip& dialog) {
    LanLink& lan = lanLink();
    lan.setAddressConfirmed(false);
    dialog.ShowModal();
    return lan.addressConfirmed();
}
