#pragma once

#include "sim/fault.h"

#include <optional>
#include <vector>

namespace sim::net {

// What the network board does wrong on top of the panel's frame faults: its
// own refusals, the secure channel's two exchanges, and the panel boot
// loader's raw packets that travel on its plain connection.
struct BoardFaults {
    // A reply held back by a LateReply fault comes this much later, unless
    // the program closed the connection before.
    int lateReplyMs = 2000;
    // The board locks itself again at this plain frame (counted as the
    // panel's frame faults are): it refuses that frame and every later one
    // until it is unlocked again. 0: never.
    int relockAtFrame = 0;
    // The same, at this raw packet of the boot loader (numbered as loaderPackets).
    int relockAtLoaderPacket = 0;
    // The board answers the login probe with another value than its own: it
    // takes the login for a wrong one.
    bool refuseLogin = false;
    // The board answers the unlock write but stays locked.
    bool ignoreUnlock = false;

    enum class SecureExchange { Probe, Unlock };
    struct SecureFault {
        SecureExchange exchange;
        // NoReply, BadChecksum (a reply whose padding is not valid), LateReply or HangUp.
        FaultKind kind;
    };
    std::vector<SecureFault> secure;

    // Faults of the boot loader's raw packets, numbered from 1 in the order
    // the board passed them to the loader: NoReply, BadChecksum (the reply
    // byte plus one), LateReply or HangUp; the packet is carried out first.
    FaultPlan loaderPackets;

    std::optional<FaultKind> secureFaultFor(SecureExchange exchange) const {
        for (const SecureFault& f : secure)
            if (f.exchange == exchange)
                return f.kind;
        return std::nullopt;
    }
};

} // namespace sim::net
