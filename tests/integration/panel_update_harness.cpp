/*
 * Turns a panel description into a JSON scenario, runs the whole update against that simulated
 * panel inside the UpdateRun constructor, and afterwards answers questions about the memory,
 * frames and flash the simulator kept. The link and the clock reach the program through global
 * installers, so they are in place before the procedure starts and withdrawn before the
 * constructor returns. Flash contents are compared in decoded form: decodedFlash unscrambles what
 * the panel holds, and expectedDecodedFlash assembles the same window from the image and the
 * rules.
 */
#include "panel_update_harness.h"

#include "images/brand_table.h"
#include "images/device_secrets.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "panel/panel_firmware_update.h"
#include "text/message_catalogue.h"
#include "text/panel_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace panel_test {
namespace {

// The first row doubles as the answer of addressesOf for a model it does not find, so moving the
// 702 changes that fallback.
constexpr std::array<ModelAddresses, 4> models{{
    {"702", 0, 0x8F50, 0x0D70, 0x5300, 0x54C0, 0xE610, 0x3118, 54, 15000},
    {"703", 1, 0x9950, 0x0DA4, 0xC600, 0xC7C0, 0xE610, 0x53E2, 58, 25000},
    {"704", 2, 0x127F0, 0x0E24, 0xCA00, 0xCBC0, 0xE600, 0x8E28, 64, 40000},
    {"701", 3, 0x8DB0, 0x0D56, 0x5300, 0x54C0, 0xE610, 0x2A9B, 53, 15000},
}};

constexpr std::uint32_t flashStart = 0x4000;
constexpr std::size_t flashLength = 0x20000;
constexpr std::uint8_t brevanoMaskBit = 0x02;

std::string hexText(const Bytes& bytes) {
    std::string out;
    char buffer[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x ", b);
        out += buffer;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// Low byte first: 123456789 is 0x075BCD15 and is stored as 15 CD 5B 07. The caller guarantees four
// bytes from offset on.
void putLe(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The address is the panel's while the buffer starts at flashStart, so 0xFEA0 lands at index
// 0xBEA0. The caller keeps the data inside the window.
void placePlain(Bytes& decoded, std::uint32_t address, const Bytes& plain) {
    std::copy(plain.begin(), plain.end(), decoded.begin() + (address - flashStart));
}

} // namespace

const ModelAddresses& addressesOf(const std::string& model) {
    for (const ModelAddresses& m : models)
        if (model == m.model)
            return m;
    return models[0];
}

Bytes defaultIdentity() {
    Bytes b(54);
    const std::string serial = "AB12CD34EF56GH78";
    std::copy(serial.begin(), serial.end(), b.begin());
    // The pattern goes in first and the numeric fields overwrite it, so the order matters. Bytes
    // 44 and 45 stay 0xCC and 0xCD, which differ from what the update writes there.
    for (std::size_t i = 16; i < 54; ++i)
        b[i] = static_cast<std::uint8_t>(0xA0 + i);
    putLe(b, 32, 123456789);
    putLe(b, 46, 5);
    b[50] = 0;
    b[51] = 0;
    return b;
}

Bytes withSerial(Bytes identity, const std::string& serial) {
    std::copy(serial.begin(), serial.end(), identity.begin());
    return identity;
}

Bytes withClockCorrection(Bytes identity, std::int32_t value) {
    // The cast keeps the two's complement bits, so -100 is stored as 9C FF FF FF and
    // clockCorrectionOf gets it back.
    putLe(identity, 46, static_cast<std::uint32_t>(value));
    return identity;
}

Bytes withFactoryNumber(Bytes identity, std::uint32_t value) {
    putLe(identity, 32, value);
    return identity;
}

std::int32_t clockCorrectionOf(const Bytes& identity) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(identity[46 + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// status, bootLoader and faults are spliced in unquoted and must be valid JSON themselves. The
// options address is printed in decimal, 12568 for the 702's 0x3118, while the identity's key is
// written in hexadecimal.
std::string Panel::json() const {
    const ModelAddresses& m = addressesOf(model);
    Bytes options(m.optionsLength);
    for (std::size_t i = 0; i < options.size(); ++i)
        options[i] = static_cast<std::uint8_t>(0x11 * (i % 7));
    std::ostringstream out;
    out << R"({"model": ")" << model << R"(", "release": ")" << release << R"(", "brand": 1, "status": )"
        << status << R"(, "hardware": ")" << hardware << R"(", "bootLoader": )" << bootLoader
        << R"(, "faults": )" << faults << R"(, "memory": {"0": {"0xFEA0": ")" << hexText(identity)
        << R"("}, "255": {")" << m.userCodeOptions << R"(": ")" << hexText(options) << R"("}}})";
    return out.str();
}

UpdateRun::UpdateRun(const Panel& panel, const Window& window, const std::vector<Answer>& answers) {
    sim_ = std::make_unique<sim::Installation>(sim::Scenario::fromJson(panel.json()));
    sim_->start();
    for (Answer a : answers)
        sink_.answer(a);

    PanelLink link;
    // Port 1 leads to the simulator's pseudo-terminal and must match context.portNumber below.
    link.setPortMap(ComPortMap({{1, sim_->ptyPath()}}, false));
    installPanelLink(&link);
    installClock(&clock_);
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);

    ProcedureContext context;
    context.portNumber = 1;
    context.serialNumber = window.serialNumber;
    context.clockCompensation = window.clockCompensation;
    context.clockCorrection = window.clockCorrection;
    result_ = PanelFirmwareUpdate(sink_, context);

    // The link is local to this constructor, so the installed pointer has to go before it does.
    installClock(nullptr);
    installPanelLink(nullptr);
    sim_->stop();
    EXPECT_EQ(sink_.unansweredCount(), 0u) << "boxes the run did not show";
    EXPECT_EQ(sink_.beginCount(), sink_.endCount()) << "the procedure must end what it began";
}

UpdateRun::~UpdateRun() = default;

std::vector<std::string> UpdateRun::boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& q : sink_.questions())
        texts.push_back(q.text);
    return texts;
}

Bytes UpdateRun::memory(int bank, std::uint32_t address, std::size_t length) const {
    return sim_->memory(bank, 0, address, length);
}

Bytes UpdateRun::decodedFlash() const {
    Bytes flash = sim_->bootLoader().flash(flashStart, flashLength);
    for (std::uint8_t& b : flash)
        b = device_secrets::imageScramble(b);
    return flash;
}

bool UpdateRun::updateModeSent() const {
    for (const sim::MemoryWrite& w : sim_->writes())
        if (w.bank == 0 && w.address == 0x4003)
            return true;
    return false;
}

std::string admittedTexts(bool english) {
    std::string texts;
    for (const PanelText& entry : k_str_orvi)
        if (entry.brandMask & brevanoMaskBit)
            texts += english ? entry.english : entry.italian;
    return texts;
}

Bytes expectedDecodedFlash(int modelIndex, const Bytes& identity) {
    const FirmwareImage image = panelImage(ImageCatalogue::brandRow(1), modelIndex);
    Bytes decoded(flashLength, 0xFF);
    for (std::uint32_t k = 0; k < flashLength && flashStart + k < image.size(); ++k)
        decoded[k] = device_secrets::imageScramble(image[flashStart + k]);
    // The identity block ends at 0xFED5, below the first ID offset 0xFFDF, so the two overlays do
    // not touch. Both must follow the image copy, which would overwrite them.
    placePlain(decoded, 0xFEA0, identity);
    if (modelIndex == 1) {
        const std::string english = admittedTexts(true);
        placePlain(decoded, 0x21000, Bytes(english.begin(), english.end()));
    }
    constexpr std::array<std::uint32_t, 7> idOffsets{0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF, 0xFFF3, 0xFFF7, 0xFFFB};
    for (std::size_t i = 0; i < idOffsets.size(); ++i)
        decoded[idOffsets[i] - flashStart] = device_secrets::flashIdFamilyB[i];
    return decoded;
}

} // namespace panel_test
