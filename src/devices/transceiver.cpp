/*
 * Updates the radio units among the selected bus devices. updateTransceiver goes by the mark in
 * the information block, then by the name in the name block, and hands loadImage the image with
 * ten identity bytes read from the same address. A device without the mark is skipped, but one
 * with the mark and another name ends the procedure before an image is sent.
 */
#include "devices/transceiver_identity.h"

#include "app/clock.h"
#include "devices/bus_update.h"
#include "devices/device_kinds.h"
#include "devices/device_loader.h"
#include "text/message_ids.h"

#include <string_view>

namespace {

constexpr std::uint8_t wirelessUnitMark = 0x80;
constexpr std::uint8_t loaderCommand = 0x05;
constexpr std::string_view transceiverName = "TOLM-M INTERFACE";
// This is 10; with the 16 characters of the name it comes to 26, exactly the length of the name
// block.
constexpr std::size_t nameOffset = 0xFEBA - transceiverNameBlockAddress;

// Only radio units are transceivers; other readers on the bus are passed over in silence.
DeviceOutcome updateTransceiver(BusUpdate& run, int index) {
    const auto information = run.read(DeviceRegister::information, run.spec.informationLength, index);
    if (!information) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    if ((*information)[2] != wirelessUnitMark)
        return DeviceOutcome::Skipped;

    sleepMs(500);
    const auto nameBlock = run.read(transceiverNameBlockAddress, transceiverNameBlockLength, index);
    if (!nameBlock) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    if (!isTransceiverName(*nameBlock)) {
        run.box(Msg::deviceTypeNotRecognized);
        return DeviceOutcome::EndProcedure;
    }
    run.logForDevice(run.spec.progressMessage, index);
    run.sink.log("Tolm Radio");
    run.sink.pumpEvents();

    const auto identity = run.read(transceiverNameBlockAddress, transceiverIdentityLength, index);
    if (!identity) {
        run.boxForDevice(Msg::readingErrorOnDevice, index);
        return DeviceOutcome::EndProcedure;
    }
    // The brand and boot loader arguments are fixed here, unlike for the readers. The block
    // address goes along because the identity bytes come from there and not from
    // DeviceRegister::identity.
    return loadImage(run, index, run.spec.applicationImage(0, false), *identity, loaderCommand,
                     transceiverNameBlockAddress);
}

} // namespace

bool isTransceiverName(std::span<const std::uint8_t> nameBlock) {
    // Keeps the comparison inside the block; fewer than 26 bytes are no match.
    if (nameBlock.size() < nameOffset + transceiverName.size())
        return false;
    return std::string_view(reinterpret_cast<const char*>(nameBlock.data()) + nameOffset,
                            transceiverName.size()) == transceiverName;
}

BusOutcome updateTransceivers(BusUpdate& run, DeviceBitmap selection) {
    return updateEachSelected(run, selection, updateTransceiver);
}
