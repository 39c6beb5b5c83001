#pragma once

#include <string>

// Texts of the panel firmware update that the message catalogue does not
// carry, in the window's language (Italian, otherwise English).
namespace PanelUpdateText {

// Added to every report of an update that stopped after the panel left its
// application: the panel waits in its boot loader.
std::string leftInBootLoader();
// Added when the update mode command failed after the panel had taken it once.
std::string mayBeInBootLoader();
// A release the program has no layout for; nothing has been read or written.
std::string unknownRelease(const std::string& release);
// A 701 at release 1.0: no such layout exists.
std::string release10On701();
// The legacy updater cannot run without a Windows compatibility layer.
std::string legacyUpdaterNeedsWine();
// The legacy updater could not be written to a temporary file.
std::string legacyUpdaterNotWritten();

} // namespace PanelUpdateText
