#pragma once

#include <wx/string.h>

// The window's own texts that the catalogue does not hold, in the current language.

// Shown when the user closes the window while a procedure runs.
wxString closeRefusedText();
// Logged by a control whose procedure is not in this build; label names the control.
wxString procedureNotAvailableText(const wxString& label);
// The log's context menu: copy, save to a file, and a file that cannot be written.
wxString copyLogText();
wxString saveLogText();
wxString logNotSavedText(const wxString& path);
