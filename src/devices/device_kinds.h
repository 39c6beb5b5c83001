/*
 * Declares the update functions of the device kinds, all with one signature: each takes the run
 * and the devices selected for it and reports through its BusOutcome whether the procedure failed.
 */
#pragma once

#include "devices/peripheral_kind.h"

// Each kind's loop over its selected devices, between STOP and START.
BusOutcome updateReaders(BusUpdate& run, DeviceBitmap selection);
BusOutcome updateExpanders(BusUpdate& run, DeviceBitmap selection);
BusOutcome updateKeypads(BusUpdate& run, DeviceBitmap selection);
BusOutcome updateGsmCommunicator(BusUpdate& run, DeviceBitmap selection);
BusOutcome updateTransceivers(BusUpdate& run, DeviceBitmap selection);
BusOutcome updatePowerCard(BusUpdate& run, DeviceBitmap selection);
BusOutcome updateSirens(BusUpdate& run, DeviceBitmap selection);
BusOutcome updateIsolators(BusUpdate& run, DeviceBitmap selection);
