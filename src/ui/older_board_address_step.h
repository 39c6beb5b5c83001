#pragma once

class scelta_ip;

// The older network board's button asks for the board's address first: clears
// the address-confirmed flag, shows the dialog and tells whether it was
// confirmed (OK), so that the update may run.
bool confirmOlderBoardAddress(scelta_ip& dialog);
