#pragma once

#include "app/clock.h"
#include "app/procedure_context.h"
#include "sim/boot/panel_boot_loader.h"
#include "sim/installation.h"
#include "support/scripted_sink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Runs the panel firmware update against the simulated panel over its
// pseudo-terminal and tells what the panel holds afterwards.
namespace panel_test {

using Bytes = std::vector<std::uint8_t>;

// Where each model keeps what the update writes (panel addresses).
struct ModelAddresses {
    const char* model;
    int modelIndex;
    std::uint32_t languageArea;
    std::uint16_t languageBank;
    std::uint32_t objectNames;
    std::uint32_t eventNames;
    std::uint32_t iconTable;
    std::uint32_t userCodeOptions;
    std::size_t optionsLength;
    unsigned resetWaitMs;
};
const ModelAddresses& addressesOf(const std::string& model);

// 54 bytes: serial "AB12CD34EF56GH78", factory number 123456789, clock
// correction 5, brand number 0, the other bytes a recognisable pattern.
Bytes defaultIdentity();
Bytes withSerial(Bytes identity, const std::string& serial);
Bytes withClockCorrection(Bytes identity, std::int32_t value);
Bytes withFactoryNumber(Bytes identity, std::uint32_t value);
std::int32_t clockCorrectionOf(const Bytes& identity);

// The simulated installation: a Brevano panel.
struct Panel {
    std::string model = "702";
    std::string release = "5.1";
    Bytes identity = defaultIdentity();
    std::string status = "{}";     // the scenario's status flags
    std::string hardware = "128k"; // or "64k": the capacity check fails
    std::string bootLoader = "{}"; // the scenario's bootLoader object (timing, packet faults)
    std::string faults = "[]";     // the scenario's frame faults

    std::string json() const;
};

// The window's fields as the procedure reads them.
struct Window {
    std::string serialNumber;
    bool clockCompensation = false;
    std::string clockCorrection = "-20";
};

// A clock that records every pause and spends no time on it.
class RecordingClock : public ManualClock {
  public:
    void sleep(unsigned milliseconds) override {
        ManualClock::sleep(milliseconds);
        sleeps.push_back(milliseconds);
    }
    std::vector<unsigned> sleeps;
};

// One run of the update against a fresh simulated panel; the boxes are answered in order.
class UpdateRun {
  public:
    explicit UpdateRun(const Panel& panel, const Window& window = {},
                       const std::vector<Answer>& answers = {});
    ~UpdateRun();

    int result() const { return result_; }
    const ScriptedSink& sink() const { return sink_; }
    std::vector<std::string> boxTexts() const;
    const std::vector<unsigned>& sleeps() const { return clock_.sleeps; }

    sim::boot::PanelBootLoader bootLoader() const { return sim_->bootLoader(); }
    std::vector<sim::wire::Request> frames() const { return sim_->frames(); }
    std::vector<sim::MemoryWrite> writes() const { return sim_->writes(); }
    Bytes memory(int bank, std::uint32_t address, std::size_t length) const;
    // The flashed window 0x4000..0x23FFF as the panel decodes it.
    Bytes decodedFlash() const;
    // Whether the update mode command ever reached the panel.
    bool updateModeSent() const;

  private:
    RecordingClock clock_;
    std::unique_ptr<sim::Installation> sim_;
    ScriptedSink sink_;
    int result_ = -1;
};

// The window the panel must hold after an update, decoded: the model's image
// of the edition's brand from offset 0x4000 (0xFF beyond its end), the
// identity block, the 703's English texts from 0x21000 and the family-B ID
// code at its seven offsets. Built here from the rules.
Bytes expectedDecodedFlash(int modelIndex, const Bytes& identity);

// The admitted texts of the edition's brand, one language back to back.
std::string admittedTexts(bool english);

} // namespace panel_test
