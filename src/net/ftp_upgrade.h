#pragma once

#include "net/ftp_device_profile.h"
#include "net/ftp_job.h"
#include "net/ftp_scratch_directory.h"
#include "net/ftp_upgrade_view.h"

#include <string>

// The FTP upgrade of the Linux-based devices, as its dialog runs it on the
// window's thread: every FTP session on a worker, polled once a second.

enum class VerificationOutcome {
    PortRefused,   // the port is no number from 1 to 65535: nothing was tried
    NotVerified,   // no connection, no login, or the keypad's hardware is unknown
    FirmwareError, // the board's hardware is unknown
    Verified,      // the package file is written
};

struct Verification {
    VerificationOutcome outcome = VerificationOutcome::NotVerified;
    std::string buttonLabel;                   // "Verify connection" reads this afterwards
    std::string status;                        // the status text
    const FtpPackageChoice* package = nullptr; // Verified: the package chosen
};

// "Verify connection": identifies the hardware and writes the chosen package
// into the scratch directory.
Verification verifyDevice(const FtpDeviceProfile& device, const FtpTarget& target,
                          FtpScratchDirectory& scratch, FtpUpgradeView& view);

// Creates (or empties) the start trigger and the reset trigger in the scratch
// directory; false when they cannot be written.
bool prepareTriggerFiles(const FtpDeviceProfile& device, FtpScratchDirectory& scratch);

struct SendOutcome {
    bool upgraded = false; // the device reported the upgrade done and was sent the reset
    std::string status;
};

// "Send firmware": uploads the package written by the verification, starts the
// device's upgrade, follows its markers and resets it. The trigger files must
// have been prepared.
SendOutcome sendFirmware(const FtpDeviceProfile& device, const FtpTarget& target,
                         const FtpScratchDirectory& scratch, FtpUpgradeView& view);

// Texts the dialog shows.
namespace FtpUpgradeText {
inline constexpr const char* portNotAllowed =
    "Port value not allowed! The port value must be a number between 1 and 65535";
inline constexpr const char* portNotAllowedCaption = "Info";
inline constexpr const char* notVerified = "Not Verified";
inline constexpr const char* firmwareError = "Firmware Error!";
inline constexpr const char* sendFirmware = "Send firmware";
inline constexpr const char* verifyConnection = "Verify connection";
inline constexpr const char* sending = "Sending firmware";
inline constexpr const char* upgradeError = "Firmware upgrade error!";
inline constexpr const char* upgraded = "Firmware upgraded!";
} // namespace FtpUpgradeText
