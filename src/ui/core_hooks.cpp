/*
 * Forwards the window's calls to the shared LAN and panel link objects, so that callers need not
 * include their headers.
 */
#include "ui/core_hooks.h"

#include "link/lan_link.h"
#include "link/panel_link.h"
#include "net/lan_settings.h"

void expireNetworkBoardUnlock() {
    lanLink().expireUnlock();
}

int restartNetworkBoardIfUnlocked() {
    LanLink& lan = lanLink();
    return lan.unlocked() ? lan.rebootBoard(lan.host(), lan.port()) : 0;
}

void loadLanSettings() {
    // The settings are loaded before the panel link is given this transport.
    loadLanLinkSettings(lanLink());
    panelLink().setLanTransport(&lanLink());
}

void setLanLinkMode(bool on) {
    panelLink().setLanMode(on);
}

void setLinkProgressSink(ProgressSink& sink) {
    panelLink().setProgressSink(&sink);
}

void releaseLinkProgressSink(const ProgressSink& sink) {
    PanelLink& link = panelLink();
    // Compares addresses: if another sink has been installed since, it stays in place.
    if (link.progressSink() == &sink)
        link.setProgressSink(nullptr);
}

bool linkAtHighSpeed() {
    return panelLink().highSpeed();
}

void clearLink128ByteFrames() {
    panelLink().set128ByteFrames(false);
}
