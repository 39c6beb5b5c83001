#pragma once

#include "sim/bytes.h"
#include "sim/wire.h"

#include <optional>

namespace sim::net {

// The newer board passes a secure read or write that is neither its login
// probe nor its unlock on to the panel behind it. The secure header carries
// the bank itself (0, 1 to 253, 254, 255) where a plain frame carries the
// bank byte; this is the request the panel then serves, or nullopt for a
// header it does not take.
std::optional<wire::Request> panelRequestOf(const Bytes& secureHeader, const Bytes& writeData);

} // namespace sim::net
