/*
 * Holds the constant data that describes the FTP upgrade of two devices: default settings, remote
 * names and directories, and the packages to choose from. Each profile points to its own package
 * table, which has static storage, so the pointer stays valid for the whole run.
 */
#include "net/ftp_device_profile.h"

#include "images/catalogue.h"

namespace {

// The markers are file names here, matching HardwareCheck::MarkerFile in the profile. The count is
// taken with std::size, so a new row needs no change there.
const FtpPackageChoice netvoraRPackages[] = {
    {"NVR_AM1705", &NetvoraRPackageQX104, "Found QX104"},
    {"ethers", &NetvoraRPackageQX103, "Found QX103"},
};

// Here a marker is the text of the description's first line, not a file name.
const FtpPackageChoice arveloPackages[] = {
    {"MODEL_QTV740", &ArveloPackageG, "Versione: ARVELO/G"},
    {"MODEL_RZ820", &ArveloPackageS, "Versione: ARVELO/S"},
};

} // namespace

const FtpDeviceProfile netvoraRProfile = {
    .settingsGroup = "update_nvr",
    .title = "Netvora/R Update",
    .defaultAddress = "192.168.1.92",
    .defaultPort = "21",
    .defaultFactoryPassword = "t4kv8prz2",
    .hasSearchIp = true,
    .packageName = "NVR_UPGRADE.pkg",
    .packageDirectory = "/tmp",
    .startTrigger = "NVR_UPGRADE_go",
    .unpackedMarker = "NVR_UPGRADE.tar",
    .doneMarker = "NVR_UPGRADE_done",
    .resetTrigger = "reset",
    .triggerDirectory = "/tmp",
    .hardwareCheck = HardwareCheck::MarkerFile,
    .packages = netvoraRPackages,
    .packageCount = int(std::size(netvoraRPackages)),
    .unknownHardwareStatus = "Error! Firmware unavailable\nfor your netvora version",
};

// The package goes to "/var", while the triggers and markers stay in "/tmp".
const FtpDeviceProfile arveloProfile = {
    .settingsGroup = "update_arv",
    .title = "Arvelo upgrade",
    .defaultAddress = "192.168.1.72",
    .defaultPort = "21",
    .defaultFactoryPassword = "zimt",
    .hasSearchIp = false,
    .packageName = "ARVELO_UPGRADE.pkg",
    .packageDirectory = "/var",
    .startTrigger = "ARVELO_UPGRADE_go",
    .unpackedMarker = nullptr,
    .doneMarker = "ARVELO_UPGRADE_done",
    .resetTrigger = "reset",
    .triggerDirectory = "/tmp",
    .hardwareCheck = HardwareCheck::DescriptionLine,
    .packages = arveloPackages,
    .packageCount = int(std::size(arveloPackages)),
    .unknownHardwareStatus = "Error! Firmware unavailable\nfor your arvelo version",
};
