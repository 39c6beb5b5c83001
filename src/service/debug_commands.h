#pragma once

class DebugPageView;

// The "Debug" page's "Leggi": reads the bytes its fields name and shows them
// in the hexadecimal or the text view. 0 when the bytes are shown.
int runDebugRead(DebugPageView& page);
// "Scrivi": writes the bytes of the dump (hexadecimal pairs, or the text as
// it stands in the text view) where the fields say. 0 when written.
int runDebugWrite(DebugPageView& page);
