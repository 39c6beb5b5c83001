#pragma once

class ProgressSink;

// Where the window hands over to the link's process-wide state. Each is a
// no-op until the part of the core it calls is in the program.

// The 1-second timer's tick: expires the newer network board's unlock.
void expireNetworkBoardUnlock();

// At close: restarts the newer network board when it is unlocked.
// Returns 0 when nothing was needed or the restart worked.
int restartNetworkBoardIfUnlocked();

// At start-up: reads the LAN values of the settings for the LAN transport.
void loadLanSettings();

// The "Lan" check box: every panel link operation goes over the LAN while on.
void setLanLinkMode(bool on);

// From start-up to the window's end the link reports progress and keeps the
// window alive through the window's sink; a procedure may hand it its own.
void setLinkProgressSink(ProgressSink& sink);
// At the window's end: the link must not keep a sink that is about to go.
void releaseLinkProgressSink(const ProgressSink& sink);

// The touch-screen keypad's upgrade button clears the link's 128-byte frame flag.
void clearLink128ByteFrames();

// The "115200 bps" box shows whether the link has been switched to high speed.
bool linkAtHighSpeed();
