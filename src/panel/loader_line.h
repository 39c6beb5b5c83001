#pragma once

#include "link/loader_packets.h"

class PanelLink;

// The panel's boot loader on the serial line or behind the network board:
// raw kernel and flash packets, outside the frame protocol, with the waits
// and reconnections each kind of line needs.
class LoaderLine {
  public:
    LoaderLine(PanelLink& link, int portNumber) : link_(link), portNumber_(portNumber) {}

    bool overLan() const;

    // Serial: up to 10 attempts, any reply byte within 200 ms counts. LAN: one
    // send and one reply wait of 2 s whose result is not examined. True when sent.
    bool sendKernelPacket(const KernelPacket& packet);

    // One attempt: true when exactly one byte came back and it is the packet's sum.
    bool tryFlashPacket(const FlashPacket& packet);

    // After a failed flash packet: close, wait for the line, open again.
    void reconnect();

    // Asks the loader to start the flash over (the packet is addressed
    // 0x00000001), with the LAN's own reconnection around it.
    void requestRestart(const FlashPacket& packet);

    // Ends the flash; the panel answers nothing and resets.
    void sendEndPacket(const FlashPacket& packet);

  private:
    // Sends and waits for one byte; the byte, or -1 when none came.
    int lanExchange(const std::uint8_t* bytes, std::size_t count);
    void forgetGreetingAfterUnlock();

    PanelLink& link_;
    int portNumber_;
};
