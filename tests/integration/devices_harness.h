#pragma once

#include "app/clock.h"
#include "devices/peripheral_kind.h"
#include "sim/bus/inspection.h"
#include "sim/installation.h"
#include "support/scripted_sink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Runs bus device procedures against the simulated panel over its
// pseudo-terminal and tells what the devices received.
namespace devices_test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int brevanoPage = 0x40;
inline constexpr int readerBank = brevanoPage + 1;
inline constexpr int keypadBank = brevanoPage + 2;
inline constexpr int expanderBank = brevanoPage + 3;
inline constexpr int gsmBank = brevanoPage + 7;
inline constexpr int sirenBank = 69;
inline constexpr int isolatorBank = 70;
inline constexpr int powerCardBank = 75;

Bytes hex(std::initializer_list<int> bytes);
Bytes ascii(const std::string& text);

// A device on the bus as the simulator models its kind ("reader",
// "transceiver", "keypad", "expander", "gsm", "powerCard", "siren",
// "isolator"): its loader acknowledges only what is valid in its state.
struct Device {
    const char* kind;
    int bank;
    int page;
    Bytes identity = {};    // over the identity block's first bytes (0xFEC0, 0xFEB0 for transceivers)
    std::string model = {}; // further members of the device's scenario entry, JSON ("boot": "old")
    std::map<std::uint32_t, Bytes> memory = {}; // over what the device holds from the factory
};

// The installation: a Brevano panel, its layout bitmaps (indexes per
// bitmap name) and its devices. Bus isolators answer at every page of bank
// 70 unless `withIsolators` is false.
struct Installation {
    std::string model = "704";
    std::string release = "5.1";
    std::map<std::string, std::vector<int>> layout;
    std::vector<Device> devices;
    bool withIsolators = true;
    std::string status = "{}"; // the panel's status flags, as the scenario file writes them

    std::vector<Device> allDevices() const;
    std::string json() const;
};

// A frame the panel is to answer wrongly: the `occurrence`-th frame that
// matches, and the `count` frames after it (a block operation's retries).
struct FrameFault {
    std::function<bool(const sim::wire::Request&)> matches;
    int occurrence = 1;
    int count = 10;
};
std::function<bool(const sim::wire::Request&)> writeTo(int bank, int page, std::uint32_t address);
std::function<bool(const sim::wire::Request&)> readFrom(int bank, int page, std::uint32_t address);
// The START command at 0x4008, the STOP command at 0x4007.
std::function<bool(const sim::wire::Request&)> panelCommand(std::uint16_t address);

// One message box the procedure is to show, and the button pressed.
struct Box {
    std::string text;
    Answer answer = Answer::Ok;
};

// One procedure run against a fresh simulated installation. Without faults
// every device must have acknowledged every request it received.
class UpdateRun {
  public:
    // Runs `kind` with the faults in place and the boxes answered in order.
    UpdateRun(const Installation& installation, const PeripheralSpec& kind,
              const std::vector<FrameFault>& faults = {}, const std::vector<Box>& boxes = {});
    ~UpdateRun();

    const ScriptedSink& sink() const { return *sink_; }
    std::vector<std::string> boxTexts() const;
    sim::Counters counters() const { return sim_->counters(); }
    std::vector<sim::wire::Request> frames() const { return sim_->frames(); }
    // The writes a device received, in order.
    std::vector<sim::MemoryWrite> writesTo(int bank, int page) const;
    // What the device's application reads back now (its flash and registers).
    Bytes memory(int bank, int page, std::uint32_t address, std::size_t length) const;
    // The device models as they are after the run.
    sim::bus::KernelLoaderDevice kernelLoader(int bank, int page) const;
    sim::bus::BlockLoaderDevice blockLoader(int bank, int page) const;

  private:
    void execute(const Installation& installation, const PeripheralSpec& kind,
                 const std::vector<sim::Fault>& faults, const std::vector<Box>& boxes, bool finalRun);
    // Every request a device left unanswered because its state did not allow it, one line each.
    std::vector<std::string> refusedRequests(const Installation& installation) const;

    ManualClock clock_;
    std::unique_ptr<sim::Installation> sim_;
    std::unique_ptr<ScriptedSink> sink_;
};

// What a device must hold after a good update: the application range of
// `image` with its 16 identity bytes at `identityAddress` and the loader
// family's ID code at its seven places, through the scramble table when
// the kind's images are stored scrambled. Built here from the rules, not
// by the program's own code.
Bytes expectedApplication(const FirmwareImage& image, std::uint32_t first, std::uint32_t length,
                          const Bytes& identity, const std::array<std::uint8_t, 7>& idCode, bool scrambled,
                          std::uint32_t identityAddress = 0xFEC0);

// What a device must have received through its loader, in this order: the
// command four times, the kernel in 50-byte blocks, the autoexecution byte,
// the application, the RESET byte (kernel bytes after the kernel and at the
// application's start).
struct Loaded {
    int bank;
    int page;
    std::uint16_t commandRegister;
    std::uint8_t command;
    const FirmwareImage& kernel;
    std::uint32_t kernelFirst;
    std::uint32_t kernelLength;
    std::uint32_t applicationAddress;
    Bytes application;
};
void expectLoaded(const UpdateRun& run, const Loaded& loaded);

// What the device's flash holds after its update, as its application reads
// it: `kept` at `address` (the identity it had before) and the loader
// family's ID code at its seven places. Independent of the program's
// scramble table: the device decodes what it received by its own rule.
void expectKept(const UpdateRun& run, int bank, int page, std::uint32_t address, const Bytes& kept,
                const std::array<std::uint8_t, 7>& idCode);

// Catalogue message n (English), with a device number where it has a %d.
std::string message(int n);
std::string message(int n, int number);

} // namespace devices_test
