#pragma once

#include <string>

class PanelLink;

// True for the boxes that tell the user a transfer failed: messages 58
// "Reading error", 60 "Writing error", 77 "Device disconnected" and 79
// "Control panel disconnected". (A port that cannot be opened has its reason
// in its own box.)
bool isCommunicationFailureText(const std::string& boxText);

// The support line for such a box: the last exchange of the link that failed
// (what was sent, what came back or did not), once per failed exchange; empty
// when there is none or it was reported already. Holds no data bytes, so never
// a password or a key.
std::string failedExchangeLine(const PanelLink& link);
