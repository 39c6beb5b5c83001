#pragma once

#include "link/panel_link.h"
#include "panel/panel_tables.h"

#include <cstdint>
#include <string>

// Panel identity registers of bank 0.
namespace PanelRegister {
inline constexpr std::uint16_t release = 0x4000;   // 3 characters, e.g. "5.1"
inline constexpr std::uint16_t modelCode = 0x4005; // 5 characters, e.g. "00702"
inline constexpr std::uint16_t stopBus = 0x4007;   // two zero bytes stop the peripheral bus
inline constexpr std::uint16_t startBus = 0x4008;  // two zero bytes start it again
inline constexpr std::uint16_t highSpeed = 0x400D; // two zero bytes: the panel goes to 115200 baud
inline constexpr std::uint16_t releaseLength = 3;
inline constexpr std::uint16_t modelCodeLength = 5;
} // namespace PanelRegister

// The panel status tests of PanelInfo::status.
namespace StatusTest {
inline constexpr int programmingMode = 0; // 1: panel in programming mode (message 34)
inline constexpr int partitionArmed = 1;  // 1: some partition is armed (message 33)
inline constexpr int byte1Bit7Clear = 2;  // 1: bit 7 of status byte 1 is clear
inline constexpr int byte0Bit3Set = 3;    // 1: bit 3 of status byte 0 is set
} // namespace StatusTest

// What is at the other end of an open link: model, release and status,
// read again over the link by every call (nothing is cached between calls).
class PanelInfo {
  public:
    explicit PanelInfo(PanelLink& link = panelLink()) : link_(link) {}

    // Reads model code and release; 0 when both are known, 1 on a link failure
    // or an unknown text. Sets the link's release flag for release 3.0 or later.
    int identify(int& modelIndex, int& releaseIndex);
    // Status test 0..3: 0 or 1 (see StatusTest); 2 when identification or the read fails.
    int status(int test);
    // The address of layout table `table` for the identified panel;
    // noLayoutAddress when identification fails or the structure is absent.
    std::uint16_t layoutAddress(int table);

    // The texts the last identify read (empty before, or when its read failed).
    const std::string& modelCodeText() const { return modelCode_; }
    const std::string& releaseText() const { return release_; }

  private:
    PanelLink& link_;
    std::string modelCode_;
    std::string release_;
};
