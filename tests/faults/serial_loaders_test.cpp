// The fault matrix of the two procedures that end in a loader's raw
// packets: the panel's own firmware update and the modem update.
//
// Panel firmware (a 703 at release 5.1, so nothing is converted, and its
// second language travels in the image instead of through the link):
// beginning = the model read, middle = the flash packet at 0x14000 (half
// of the window), end = the last icon header, the last transfer whose
// failure the Part reports (the closing command at 0x4005 is ignored).
// The boot loader gives no late answer of its own, so the late reply has
// no middle cell; the panel's refusal is its programming mode, at the
// beginning only, since the loader has no refusal code.
//
// Modem (the maker's modem): beginning = the first kernel packet, middle =
// the flash packet at 0xD000, end = the last, at 0xFF80. Any byte
// acknowledges a loader packet, so a wrong sum exists only on the frames
// before them: its beginning cell is the identity read. The modem gives no
// late answer. Its refusal is a standard modem that does not show its
// programming mode.
#include "devices/modem_update.h"
#include "panel/panel_firmware_update.h"
#include "serial_cells.h"
#include "sim/installation.h"
#include "sim/modem/modem_line.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <gtest/gtest.h>

#include <optional>

using namespace serial_faults;

namespace {

constexpr int iconWriteError = 114;
constexpr int retryQuestion = 212;
constexpr int modemReadingError = 95;
constexpr int programmingError = 96;

std::string fatalAt(std::uint32_t address) {
    return MessageCatalogue::format(Msg::fatalUpdateErrorAtAddress, address);
}

std::string panelScenario(const std::string& status, const std::string& bootLoader) {
    return R"({"model": "703", "release": "5.1", "brand": 1, "status": )" + status + R"(, "bootLoader": )" +
           bootLoader + "}";
}

// The flash packet at the middle of the window, refused in silence for good.
const std::string middleFlashPacket = R"({"faults": [{"packet": "flash", "address": "0x14000", "kind": ")";

Family panelFirmware() {
    Family family;
    family.procedure = "panel firmware";
    family.scenario = panelScenario("{}", "{}");
    family.run = [](ProgressSink& sink, ProcedureContext& context) { PanelFirmwareUpdate(sink, context); };
    family.cleanBoxes = {text(Msg::updateCompleted)};
    family.transfers = [](const std::vector<sim::wire::Request>& frames) {
        std::vector<int> numbers;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i)
            numbers.push_back(static_cast<int>(i) + 1);
        return numbers;
    };
    family.scenarioFor = [](Fault fault, Moment moment) {
        if (fault == Fault::Refusal)
            return panelScenario(R"({"programming": true})", "{}");
        if (moment != Moment::Middle)
            return std::string();
        const char* kind = fault == Fault::WrongSum ? "wrongSum" : "noReply";
        return panelScenario("{}", middleFlashPacket + kind + R"(", "count": "always"}]})");
    };
    family.pullWhen = [](sim::Installation& panel) { return panel.bootLoader().record().faultsApplied > 0; };
    return family;
}

std::vector<CellCase> panelCases() {
    const std::vector<std::string> unread = {text(Msg::deviceDisconnected)};
    // The fatal error goes on to tell what state the panel is left in.
    const std::vector<std::string> flashLost = {text(retryQuestion), fatalAt(0x14000) + "\n*"};
    const std::vector<std::string> iconsLost = {text(iconWriteError)};
    const std::vector<std::string> done = {text(Msg::updateCompleted)};
    return {
        {Fault::NoReply, Moment::Beginning, unread},
        {Fault::WrongSum, Moment::Beginning, unread},
        {Fault::LateReply, Moment::Beginning, done},
        {Fault::HangUp, Moment::Beginning, unread},
        {Fault::Refusal, Moment::Beginning, {text(Msg::panelInProgrammingMode)}},
        {Fault::NoReply, Moment::Middle, flashLost},
        {Fault::WrongSum, Moment::Middle, flashLost},
        {Fault::HangUp, Moment::Middle, flashLost},
        {Fault::NoReply, Moment::End, iconsLost},
        {Fault::WrongSum, Moment::End, iconsLost},
        {Fault::LateReply, Moment::End, done},
        {Fault::HangUp, Moment::End, iconsLost},
    };
}

// The modem's cells: the modem's scenario and, for a hang-up, when the
// cable is pulled.
struct ModemCell {
    CellCase expected;
    std::string modem;
    std::function<bool(const sim::modem::ModemRecord&)> pullWhen = {};
};

constexpr int middlePacket = 96; // 0xA000 + 96 * 128 = 0xD000
constexpr int lastPacket = 191;  // 0xFF80

std::string telquo(const std::string& faults) {
    return R"({"kind": "telquo", "faults": [)" + faults + "]}";
}
std::string flashPacketFault(int index, int count) {
    return R"({"packet": "flash", "index": )" + std::to_string(index) + R"(, "count": )" +
           std::to_string(count) + "}";
}

std::string firstKernelPacketFault(int count) {
    return R"({"packet": "kernel", "index": 0, "count": )" + std::to_string(count) + "}";
}

std::vector<ModemCell> modemCells() {
    const std::vector<std::string> unread = {text(modemReadingError)};
    const std::vector<std::string> kernelLost = {text(programmingError)};
    const auto unacknowledged = [](const sim::modem::ModemRecord& r) { return r.packetsUnacknowledged > 0; };
    const int always = forGood;
    return {
        {{Fault::NoReply, Moment::Beginning, kernelLost}, telquo(firstKernelPacketFault(linkAttempts))},
        {{Fault::WrongSum, Moment::Beginning, unread},
         telquo(R"({"frame": 2, "kind": "badChecksum", "count": 10})")},
        {{Fault::HangUp, Moment::Beginning, kernelLost},
         telquo(firstKernelPacketFault(always)),
         unacknowledged},
        {{Fault::Refusal, Moment::Beginning, {text(Msg::deviceDisconnected)}},
         R"({"kind": "standard", "modeText": "MODEM XX"})"},
        {{Fault::NoReply, Moment::Middle, {fatalAt(0xD000)}},
         telquo(flashPacketFault(middlePacket, linkAttempts))},
        {{Fault::HangUp, Moment::Middle, {fatalAt(0xD000)}},
         telquo(flashPacketFault(middlePacket, always)),
         unacknowledged},
        {{Fault::NoReply, Moment::End, {fatalAt(0xFF80)}},
         telquo(flashPacketFault(lastPacket, linkAttempts))},
        {{Fault::HangUp, Moment::End, {fatalAt(0xFF80)}},
         telquo(flashPacketFault(lastPacket, always)),
         unacknowledged},
    };
}

// One modem run on the rig's line; the cable is pulled when `pullWhen` holds.
RunResult modemRun(SerialRig& rig, const std::string& modemJson,
                   const std::function<bool(const sim::modem::ModemRecord&)>& pullWhen) {
    const ProcessCensus before = ProcessCensus::now();
    RunResult result;
    {
        sim::modem::ModemLine modem(sim::modem::modemConfigFromJson(modemJson));
        modem.setLinkPath(rig.linkPath());
        const std::vector<int> threadsBefore = threadIds();
        modem.start();
        // A cable pulled from another thread must come before the program gives up.
        rig.clock().watchSimulator(pullWhen ? 0 : newThread(threadsBefore, threadIds()));
        if (pullWhen) {
            CablePull pull([&] { return pullWhen(modem.modem().record()); }, [&] { modem.stop(); });
            result = rig.runAgainst(runModemUpdate, {});
            result.cablePulled = pull.finish();
        } else {
            result = rig.runAgainst(runModemUpdate, {});
        }
        modem.stop();
        rig.clock().watchSimulator(0);
        result.faultsApplied = modem.modem().record().packetsUnacknowledged;
    }
    expectSameCensus(before, ProcessCensus::now());
    return result;
}

} // namespace

TEST(SerialFaultMatrix, PanelFirmware) {
    SerialRig rig;
    runCells(rig, panelFirmware(), panelCases());
}

TEST(SerialFaultMatrix, Modem) {
    SerialRig rig;
    const std::vector<std::string> done = {text(Msg::updateCompleted)};
    RunResult clean;
    {
        HangWatch watch("modem / clean run");
        clean = modemRun(rig, telquo(""), {});
    }
    ASSERT_EQ(clean.boxes, done);
    for (const ModemCell& c : modemCells()) {
        const std::string name =
            "modem / " + faultName(c.expected.fault) + " / " + fault_matrix::momentName(c.expected.moment);
        SCOPED_TRACE(name);
        fault_matrix::Cell cell("modem", faultName(c.expected.fault), c.expected.moment);
        RunResult faulted;
        {
            HangWatch watch(name);
            faulted = modemRun(rig, c.modem, c.pullWhen);
        }
        cell.setOutcome(outcomeText(faulted));
        expectBoxes(faulted.boxes, c.expected.boxes);
        expectSuccessSaidOnlyWhenShown(faulted, c.expected.boxes);
        if (c.pullWhen) {
            EXPECT_TRUE(faulted.cablePulled) << "the line never hung up";
        }
        EXPECT_LE(faulted.elapsedMs, clean.elapsedMs + 4 * linkAttempts * (1200 + 40))
            << "longer than the procedure's time-outs and pauses allow";
        RunResult again;
        {
            HangWatch watch(name + " / second run");
            again = modemRun(rig, telquo(""), {});
        }
        EXPECT_EQ(again.boxes, done) << "the second run, with the fault gone";
    }
}
