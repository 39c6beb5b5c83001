#pragma once

#include "devices/bus_update.h"
#include "devices/image_copy.h"

#include <cstdint>

// What one device is sent: the image copy, the device address it goes to,
// the loader command and the kernel image.
struct DeviceLoad {
    ImageCopy image;
    std::uint32_t deviceAddress = 0;
    std::uint8_t command = 0x05;
    const FirmwareImage& kernel;
};

// Identity bytes a device keeps across an update.
inline constexpr std::size_t keptIdentityLength = 16;

// The image copy for a device: the application range of `image` (image
// offset = device address) with the device's identity bytes placed at
// `identityAddress` and the kind's flash ID code; nothing when the image
// does not cover the range.
std::optional<ImageCopy> buildImageCopy(const LoaderParameters& loader, const FirmwareImage& image,
                                        const AddressRange& range, std::span<const std::uint8_t> identity,
                                        std::uint32_t identityAddress = DeviceRegister::identity);

// Builds the copy of `image` and loads it; when the image does not cover the
// range the device is not touched (box 84, next device).
DeviceOutcome loadImage(BusUpdate& run, int index, const FirmwareImage& image,
                        std::span<const std::uint8_t> identity, std::uint8_t command,
                        std::uint32_t identityAddress = DeviceRegister::identity);

// The loader protocol on one device: the command sent four times, the kernel
// in 50-byte blocks, its autoexecution, the application write, RESET.
// Failures are reported and answered as the kind's loader parameters say.
DeviceOutcome loadDevice(BusUpdate& run, int index, const DeviceLoad& load);
