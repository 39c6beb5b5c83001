#pragma once

#include "images/firmware_image.h"

#include <string>

// One package a device may take, chosen by what its hardware reports.
struct FtpPackageChoice {
    const char* hardwareMarker; // board: file in "/etc"; keypad: first line of "HW_ARVELO"
    const FirmwareImage* package;
    const char* verifiedLabel; // "Verify connection" reads this after verification
};

// How a device tells its hardware.
enum class HardwareCheck {
    MarkerFile,      // a file of "/etc" exists (board)
    DescriptionLine, // the first line of "/etc/HW_ARVELO" (keypad)
};

// What tells the Linux-based devices apart in their FTP upgrade.
struct FtpDeviceProfile {
    const char* settingsGroup; // the dialog's group in the settings file
    const char* title;
    const char* defaultAddress;
    const char* defaultPort;
    const char* defaultFactoryPassword;
    bool hasSearchIp;
    const char* packageName; // local and remote
    const char* packageDirectory;
    const char* startTrigger;
    const char* unpackedMarker; // nullptr: not watched
    const char* doneMarker;
    const char* resetTrigger;
    const char* triggerDirectory; // of triggers and markers
    HardwareCheck hardwareCheck;
    const FtpPackageChoice* packages;
    int packageCount;
    // Status text when the hardware cannot be identified.
    const char* unknownHardwareStatus;

    std::string addressKey() const { return std::string("/") + settingsGroup + "/ip_upgraded"; }
    std::string portKey() const { return std::string("/") + settingsGroup + "/port_upgraded"; }
    std::string factoryPasswordKey() const { return std::string("/") + settingsGroup + "/factory_password"; }
};

// The newer network board (Netvora/R) and the touch-screen keypad (Arvelo).
extern const FtpDeviceProfile netvoraRProfile;
extern const FtpDeviceProfile arveloProfile;

inline constexpr const char* ftpUser = "root";
inline constexpr const char* hardwareDirectory = "/etc";
inline constexpr const char* hardwareDescriptionName = "HW_ARVELO";
