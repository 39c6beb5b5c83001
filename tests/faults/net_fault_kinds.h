#pragma once

#include "matrix_report.h"

#include <string>

namespace net_faults {

// The faults of a network device and of its connection. There is no
// checksum on the TCP connection itself: "wrong sum" is the device's answer
// that does not add up (a frame's checksum, an acknowledged sum, the secure
// channel's padding).
enum class NetFault { NoReply, WrongSum, LateReply, Dropped, Refusal, ServerGone };

const char* faultName(NetFault fault);

// A test name for a cell: "no_reply_beginning".
std::string cellName(NetFault fault, fault_matrix::Moment moment);

} // namespace net_faults
