#pragma once

// Processes one pending user-interface event of the running event loop.
// Returns false when none was waiting. Without a running loop (start-up,
// tests) it processes everything pending once and returns false.
bool processOnePendingEvent();
