#pragma once

#include "sim/bus/device_kind.h"
#include "sim/bus/power_supply_config.h"
#include "sim/bytes.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace sim::bus {

// How many requests of one step a device leaves unanswered: the first `count`, or every one.
struct Refusal {
    int count = 0;
    bool always = false;

    // True when this request is to go unanswered; uses up one of the count.
    bool take();
};

// Faults a scenario plans for one device. A request left unanswered is
// silence on the line: the host's link repeats a frame up to 10 times, so a
// count below 10 is absorbed by the repeats and 10 or more fails the step.
struct DeviceFaults {
    Refusal read;          // any read
    Refusal loaderCommand; // the loader command at the command register
    Refusal kernelBlock;   // writes into the kernel range
    Refusal autoexecution; // the byte at 0x0000
    Refusal reset;         // the byte at 0x000A
    // Programming passes that stop answering halfway through the application
    // range; each lasts until the host restarts programming at 0x000B.
    int failingApplicationPasses = 0;
    // Sirens and isolators.
    Refusal blockWrite;            // firmware blocks at 0x8000 + b
    Refusal statusRead;            // status reads once the loader runs
    bool loaderNeverReady = false; // 0xF8, 0x73 leave the status at 0
};

enum class Boot { Old, New };

// One device of a scenario: what a technician would find on the bus.
struct DeviceConfig {
    Kind kind = Kind::Reader;
    int bank = 0;
    std::uint8_t page = 0; // index on the bus
    // Bytes from the identity block's first address on (0xFEC0; 0xFEB0 for
    // transceivers), over the generated ones; up to the whole block.
    Bytes identity;
    std::string release;                // release text in the identity block; a default per kind when empty
    Boot boot = Boot::New;              // which loader command the boot loader answers
    std::optional<Bytes> bootSignature; // over the one `boot` implies
    std::uint8_t keypadKind = 0x00;     // keypads: byte 3 of 0x0456 (0x10 Brisko, 0x08 Quillo, others TOLM)
    bool alternatePair = false;         // keypads: identity bytes 24-25 = A5 A5
    bool largeMemory = true;            // keypads: keeps what is written at 0x0C00
    bool radio = false;                 // expanders: wireless (information byte 7 bit 5)
    bool unrecognised = false;          // expanders: a type the host does not know (information byte 1 bit 6)
    std::string name = "TOLM-M INTERFACE";             // transceivers: 16 characters at 0xFEBA
    std::string moduleRelease = "1137B12SIM900M64_ST"; // GSM: the module's release text
    int calibration = 0;                               // GSM: signed identity bytes 16-17
    bool kernelB = false;                              // GSM on old hardware: identity word 22-23 is 1
    std::uint8_t loaderRelease = 0x94;                 // sirens and isolators: R at 0x8080
    std::uint8_t status = 0;                           // sirens and isolators: status before any loader
    // Sirens and isolators: status reads after each block that do not yet show it accepted ("always": none
    // does).
    Refusal busyPolls;
    DeviceFaults faults;
    PowerSupplyConfig powerSupply; // power supplies: the mailbox device behind the panel
};

// Reads the modelled part of one entry of a scenario's "devices" (all keys but "memory").
DeviceConfig deviceConfigFromJson(const nlohmann::json& device, const std::string& where, int brand);

// The keys a modelled device entry may carry.
bool isDeviceConfigKey(std::string_view key);

} // namespace sim::bus
