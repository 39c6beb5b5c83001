#include "ui/core_hooks.h"

void expireNetworkBoardUnlock() {}

int restartNetworkBoardIfUnlocked() {
    return 0;
}

void loadLanSettings() {}

void setHighSpeedLink(bool) {}
