// The fault matrix of the bus device updates: every kind the program
// updates through the panel, one device of it on the bus, each line fault
// at the first, the middle and the last of the frames sent to that device.
//
// Sirens and isolators that did not take their firmware are named in the
// log in place of the success texts.
//
// The moments: beginning = the first request to the device (its
// information or presence read), middle = a frame halfway through its
// transfers (inside the application or the firmware blocks), end = the last
// request to it (RESET, or the last firmware block). A late reply comes
// after the link gave up on it, ahead of the answer to the repeated frame:
// the link drains it and the update goes through. A device refusal is the
// device leaving its loader's requests unanswered (loader command, the
// application or blocks, RESET), or the code a Part lets it answer with
// (a siren's loader release below 128). Block loaders have no refusal at the
// end: the last block is answered like any other, and a refused block is
// the middle cell.
#include "devices/peripheral_kind.h"
#include "devices/peripheral_update.h"
#include "serial_cells.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"
#include "text/program_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace serial_faults;

namespace {

constexpr int brandPage = 0x40; // the edition's brand
constexpr int applicationRetryQuestion = 212;
constexpr int noTransceiverUpdated = 11;

std::string box(int n) {
    return text(n);
}
std::string deviceBox(int n) {
    return text(n, 1);
}

// A Brevano 704 at release 5.1 with the bitmaps and devices given, and the
// bus isolators answering the preparation that most kinds send.
std::string installation(const std::string& layout, const std::string& devices, bool isolators = true) {
    std::string all = devices;
    if (isolators)
        for (int page = 0; page < 15; ++page)
            all += R"(, {"kind": "isolator", "page": )" + std::to_string(page) + "}";
    return R"({"model": "704", "release": "5.1", "brand": 1, "layout": {)" + layout + R"(}, "devices": [)" +
           all + "]}";
}

// What the user sees when the frame at a moment fails on every attempt
// (`dead`), when the line dies there for good (`gone`) and when the device
// refuses there (`refused`; nothing when the kind has no refusal then).
struct MomentOutcome {
    std::vector<std::string> dead;
    std::vector<std::string> gone;
    std::vector<std::string> refused;
    std::string refusalFaults = {}; // the device's "faults" object, or members of its entry
    std::string logLine = {};       // a line the log must hold after a dead or gone transfer
    std::string refusedLogLine = {};
};

struct Kind {
    const char* name;
    const PeripheralSpec& spec;
    int bank;
    std::string layout;
    std::string device; // its scenario entry without the closing brace
    bool isolators;
    std::vector<std::string> clean;
    MomentOutcome at[3];
    std::string others = {}; // further scenario entries, after the device's
};

std::vector<CellCase> casesOf(const Kind& kind) {
    std::vector<CellCase> cases;
    for (Moment moment : {Moment::Beginning, Moment::Middle, Moment::End}) {
        const MomentOutcome& o = kind.at[static_cast<int>(moment)];
        cases.push_back({Fault::NoReply, moment, o.dead, o.logLine});
        cases.push_back({Fault::WrongSum, moment, o.dead, o.logLine});
        cases.push_back({Fault::LateReply, moment, kind.clean});
        cases.push_back({Fault::HangUp, moment, o.gone, o.logLine});
        if (!o.refusalFaults.empty())
            cases.push_back({Fault::Refusal, moment, o.refused, o.refusedLogLine});
    }
    return cases;
}

Family familyOf(const Kind& kind) {
    Family family;
    family.procedure = kind.name;
    family.scenario = installation(kind.layout, kind.device + "}" + kind.others, kind.isolators);
    const PeripheralSpec* spec = &kind.spec;
    family.run = [spec](ProgressSink& sink, ProcedureContext& context) {
        runPeripheralUpdate(sink, context, *spec);
    };
    family.cleanBoxes = kind.clean;
    const int bank = kind.bank;
    family.transfers = [bank](const std::vector<sim::wire::Request>& frames) {
        std::vector<int> numbers;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if ((frames[i].bank == bank && frames[i].page == 0) ||
                frames[i].kind == sim::wire::Kind::ExtendedRead)
                numbers.push_back(static_cast<int>(i) + 1);
        return numbers;
    };
    family.scenarioFor = [kind](Fault fault, Moment moment) {
        const std::string& faults = kind.at[static_cast<int>(moment)].refusalFaults;
        if (fault != Fault::Refusal)
            return std::string();
        return installation(kind.layout, kind.device + ", " + faults + "}" + kind.others, kind.isolators);
    };
    return family;
}

// The isolators of pages 1 to 14, which answer the search with a status
// other than idle and are passed over in silence: only page 0 is updated.
std::string silentIsolators() {
    std::string entries;
    for (int page = 1; page < 15; ++page)
        entries += R"(, {"kind": "isolator", "page": )" + std::to_string(page) + R"(, "status": 1})";
    return entries;
}

// The kernel-loading kinds fail alike: the first read ends the procedure
// with the device's number, a lost application ends it, a lost RESET is
// reported and the procedure goes on to START.
std::vector<Kind> kinds() {
    const std::string done = box(Msg::updateCompleted);
    const std::string startFailed = box(Msg::startBusFailed);
    // Lines the procedures write to the log in place of a box (in the rig's language).
    const std::string resetLost = box(Msg::resetCommandFailed) + "\n";
    const std::string sirenLeft = ProgramText::sirensNotUpdatedLine({1});
    const std::string isolatorLeft = ProgramText::isolatorsNotUpdatedLine({1});
    const std::string readerLayout = R"("readersConfigured": [0], "readersActive": [0])";
    const MomentOutcome readerAt[3] = {
        {{deviceBox(Msg::readingErrorOnDevice)},
         {deviceBox(Msg::readingErrorOnDevice)},
         {box(Msg::commandsRefused), done},
         R"("faults": {"loaderCommand": "always"})"},
        {{box(Msg::fatalUpdateError)},
         {box(Msg::fatalUpdateError)},
         {box(Msg::fatalUpdateError)},
         R"("faults": {"applicationWrite": 3})"},
        {{box(Msg::resetCommandFailed), done},
         {box(Msg::resetCommandFailed), startFailed, done},
         {box(Msg::resetCommandFailed), done},
         R"("faults": {"reset": "always"})"},
    };
    const std::string retryNo = box(applicationRetryQuestion);
    const auto fatalAt = [](int address) {
        return MessageCatalogue::format(Msg::fatalUpdateErrorAtAddress, address);
    };
    return {
        {"flush reader",
         PeripheralKinds::flushReader,
         brandPage + 1,
         readerLayout,
         R"({"kind": "reader", "page": 0)",
         true,
         {done},
         {readerAt[0], readerAt[1], readerAt[2]}},
        {"wall reader",
         PeripheralKinds::wallReader,
         brandPage + 1,
         readerLayout,
         R"({"kind": "reader", "page": 0)",
         true,
         {done},
         {readerAt[0], readerAt[1], readerAt[2]}},
        {"keypad",
         PeripheralKinds::keypads,
         brandPage + 2,
         R"("keypadsConfigured": [0], "keypadsKindB": [0])",
         R"({"kind": "keypad", "page": 0, "keypadKind": "tolm")",
         true,
         {done},
         {readerAt[0],
          {{retryNo, fatalAt(0x4800)},
           {retryNo, fatalAt(0x4800)},
           {retryNo, fatalAt(0x4800)},
           R"("faults": {"applicationWrite": 3})"},
          {{box(Msg::resetCommandFailed), done},
           {box(Msg::resetCommandFailed), startFailed, startFailed, done},
           {box(Msg::resetCommandFailed), done},
           R"("faults": {"reset": "always"})"}}},
        {"expander",
         PeripheralKinds::expanders,
         brandPage + 3,
         R"("expandersConfigured": [0])",
         R"({"kind": "expander", "page": 0)",
         true,
         {done},
         {readerAt[0],
          {{retryNo, fatalAt(0xE000)},
           {retryNo, fatalAt(0xE000)},
           {retryNo, fatalAt(0xE000)},
           R"("faults": {"applicationWrite": 3})"},
          {{done},
           {startFailed, done},
           {done},
           R"("faults": {"reset": "always"})",
           box(Msg::resetCommandFailed)}}},
        {"GSM communicator",
         PeripheralKinds::gsmCommunicator,
         brandPage + 7,
         R"("gsmConfigured": [0])",
         R"({"kind": "gsm", "page": 0)",
         true,
         {done},
         {{{deviceBox(Msg::readingErrorOnDevice)},
           {deviceBox(Msg::readingErrorOnDevice), startFailed},
           {box(Msg::commandsRefused)},
           R"("faults": {"loaderCommand": "always"})"},
          {{box(Msg::fatalUpdateError)},
           {box(Msg::fatalUpdateError), startFailed},
           {box(Msg::fatalUpdateError)},
           R"("faults": {"applicationWrite": 3})"},
          {{box(Msg::resetCommandFailed), done},
           {box(Msg::resetCommandFailed), startFailed, done},
           {box(Msg::resetCommandFailed), done},
           R"("faults": {"reset": "always"})"}}},
        {"wireless transceiver",
         PeripheralKinds::transceiver,
         brandPage + 1,
         R"("readersConfigured": [0])",
         R"({"kind": "transceiver", "page": 0)",
         true,
         {done},
         {{{deviceBox(Msg::readingErrorOnDevice)},
           {deviceBox(Msg::readingErrorOnDevice)},
           {box(Msg::commandsRefused), box(noTransceiverUpdated)},
           R"("faults": {"loaderCommand": "always"})"},
          readerAt[1],
          {{box(Msg::resetCommandFailed), done},
           {box(Msg::resetCommandFailed), startFailed},
           {box(Msg::resetCommandFailed), done},
           R"("faults": {"reset": "always"})"}}},
        {"power card",
         PeripheralKinds::powerCard,
         75,
         R"("powerCardConfigured": [0])",
         R"({"kind": "powerCard")",
         false,
         {done},
         {{{deviceBox(Msg::readingErrorOnDevice)},
           {deviceBox(Msg::readingErrorOnDevice)},
           {box(Msg::commandsRefused), done},
           R"("faults": {"loaderCommand": "always"})"},
          readerAt[1],
          {{done},
           {startFailed, done},
           {done},
           R"("faults": {"reset": "always"})",
           box(Msg::resetCommandFailed)}}},
        {"siren",
         PeripheralKinds::sirens,
         69,
         R"("sirensConfigured": [0])",
         R"({"kind": "siren", "page": 0)",
         false,
         {done},
         {{{box(Msg::kernelAutoexecutionFailed)},
           {box(Msg::kernelAutoexecutionFailed), startFailed},
           {box(Msg::sirenNotUpgradable)},
           R"("loaderRelease": "0x10")",
           sirenLeft,
           sirenLeft},
          {{box(Msg::kernelWriteFailed)},
           {box(Msg::kernelWriteFailed), startFailed},
           {box(Msg::kernelWriteFailed)},
           R"("faults": {"blockWrite": "always"})",
           sirenLeft,
           sirenLeft},
          {{box(Msg::kernelWriteFailed)}, {box(Msg::kernelWriteFailed), startFailed}, {}, "", sirenLeft}}},
        {"bus isolator",
         PeripheralKinds::isolators,
         70,
         "",
         R"({"kind": "isolator", "page": 0)",
         false,
         {done},
         {{{done},
           {startFailed, done},
           {box(Msg::kernelAutoexecutionFailed)},
           R"("faults": {"loaderNeverReady": true})",
           "",
           isolatorLeft},
          {{box(Msg::fatalUpdateError)},
           {box(Msg::fatalUpdateError), startFailed},
           {box(Msg::kernelWriteFailed)},
           R"("faults": {"blockWrite": "always"})",
           isolatorLeft,
           isolatorLeft},
          {{box(Msg::kernelWriteFailed)}, {box(Msg::kernelWriteFailed), startFailed}, {}, "", isolatorLeft}},
         silentIsolators()},
    };
}

} // namespace

TEST(SerialFaultMatrix, BusDevices) {
    SerialRig rig;
    for (const Kind& kind : kinds()) {
        // $VESTA_FAULTS_KIND runs one kind's cells only.
        if (const char* only = std::getenv("VESTA_FAULTS_KIND"); only && kind.name != std::string(only))
            continue;
        SCOPED_TRACE(kind.name);
        runCells(rig, familyOf(kind), casesOf(kind));
    }
}
