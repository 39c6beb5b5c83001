#pragma once

#include <string>

class PanelLink;

// Catalogue message 76 ("Unable to open communication port"), followed by
// what the link knows of the reason and its remedy (a missing device, a
// permission the user lacks) when it knows one. For the box a procedure
// shows when PanelLink::open fails.
std::string openFailureMessage(const PanelLink& link);

// The caption of the program's plain message boxes.
inline constexpr const char* messageCaption = "Message";
