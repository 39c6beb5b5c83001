/*
 * Turns a fault into a readable label, and a fault with its moment into a test name.
 */
#include "net_fault_kinds.h"

#include <cctype>

namespace net_faults {

const char* faultName(NetFault fault) {
    switch (fault) {
    case NetFault::NoReply:
        return "no reply";
    case NetFault::WrongSum:
        return "wrong sum";
    case NetFault::LateReply:
        return "late reply";
    case NetFault::Dropped:
        return "TCP connection dropped";
    case NetFault::Refusal:
        return "device refusal";
    case NetFault::ServerGone:
        return "FTP server gone";
    }
    return "?";
}

std::string cellName(NetFault fault, fault_matrix::Moment moment) {
    std::string name = std::string(faultName(fault)) + "_" + fault_matrix::momentName(moment);
    // GoogleTest allows only letters, digits and underscores in a parameter's name, so a dropped
    // connection in the middle becomes "TCP_connection_dropped_middle".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace net_faults
