/*
 * Updates the power supply's firmware over the panel link, from the first checks to the closing
 * write. runPowerSupplyUpdate asks whether the images may be sent, opens the link and runs
 * update(), then sends START and closes the link whatever came of it. update() goes through the
 * panel check, the model lookup, the bus stop, the application blocks, the restart and the closing
 * bytes, and returns at the first step that fails, the restart write excepted. A step that fails
 * shows its message box before that return, so update() has no result.
 */
#include "devices/power_supply_update.h"

#include "app/clock.h"
#include "devices/power_supply_mailbox.h"
#include "images/catalogue.h"
#include "link/open_failure_message.h"
#include "link/placeholder_guard.h"
#include "panel/panel_info.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr std::uint8_t supplyPage = 0;
constexpr std::uint16_t modelAddress = 0x1005;
constexpr std::uint8_t expectedSecondByte = 12;
constexpr std::uint8_t modelA = 0x3C;
constexpr std::uint8_t modelB = 0xA0;
constexpr std::uint32_t applicationStart = 0x8000;
constexpr std::uint32_t lastBlockLimit = 0xFF80; // 0xFF00 is the highest block address
constexpr std::uint16_t restartAddress = 0x000A;
constexpr std::uint16_t closingAddress = 0x1000;
constexpr std::size_t closingLength = 5;
constexpr int stopWrites = 4;

constexpr unsigned readTimeoutMs = 400;
constexpr unsigned commandTimeoutMs = 1000;
constexpr unsigned blockTimeoutMs = 4000;
constexpr unsigned restartTimeoutMs = 400;
constexpr unsigned closingTimeoutMs = 1000;
constexpr unsigned pauseAfterStopMs = 500;
constexpr unsigned restartPauseMs = 8000;

// Holds references to the sink and the link of one procedure, so it must not outlive the call that
// made it.
struct Run {
    ProgressSink& sink;
    PanelLink& link;

    void box(int message) { sink.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok); }
};

// Neither in programming mode nor armed, and a panel model the program knows (logged).
bool checkPanel(Run& run) {
    PanelInfo info(run.link);
    const std::array<std::pair<int, int>, 2> tests{
        {{StatusTest::programmingMode, Msg::panelInProgrammingMode},
         {StatusTest::partitionArmed, Msg::partitionsArmed}}};
    for (const auto& [test, refusal] : tests) {
        // 0 means the test does not apply and the loop goes on, 1 means it does, and other values
        // are taken as a lost connection.
        const int status = info.status(test);
        if (status != 0) {
            run.box(status == 1 ? refusal : Msg::deviceDisconnected);
            return false;
        }
    }
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    if (run.link.readBlock(code.data(), PanelRegister::modelCode, code.size(), 0, 0) != 0) {
        run.box(Msg::deviceDisconnected);
        return false;
    }
    const auto model =
        modelIndexOf(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
    if (!model) {
        run.box(Msg::wrongPanelType);
        return false;
    }
    run.sink.log(MessageCatalogue::text(panelModel(*model)->foundMessage));
    return true;
}

// The image the supply's model byte asks for; box 77 or 208 when there is none.
std::optional<FirmwareImage> identifySupply(Run& run) {
    std::array<std::uint8_t, 2> model{};
    if (mailboxRead(model.data(), modelAddress, model.size(), supplyPage, readTimeoutMs) != 0) {
        run.box(Msg::deviceDisconnected);
        return std::nullopt;
    }
    // Both bytes must fit: 0x3C with 12 and 0xA0 with 12 pass, 0x3C with 13 does not.
    if ((model[0] != modelA && model[0] != modelB) || model[1] != expectedSecondByte) {
        run.box(Msg::unknownPowerSupply);
        return std::nullopt;
    }
    // The supply gets its own two model bytes back and must accept them. This comes before the bus
    // is stopped, so a refusal here has written no firmware.
    if (mailboxCommand(model[0], model[1], supplyPage, commandTimeoutMs) != 0) {
        run.box(Msg::command1Failed);
        return std::nullopt;
    }
    return model[0] == modelA ? PowerSupplyImageA : PowerSupplyImageB;
}

bool stopBus(Run& run) {
    // Each of the four writes must succeed. A failure at the third returns with two stops already
    // sent, and the START in runPowerSupplyUpdate follows all the same.
    for (int write = 0; write < stopWrites; ++write) {
        if (run.link.sendCommand(PanelRegister::stopBus) != 0) {
            run.box(Msg::stopBusFailed);
            return false;
        }
    }
    return true;
}

// The application from 0x8000 in 128-byte blocks, 0xFF after the image's end.
bool writeApplication(Run& run, const FirmwareImage& image) {
    run.sink.showGauge(static_cast<int>(image.size() - applicationStart));
    // Two limits, whichever comes first: the image's end and 0xFF80. A 0x10000-byte image goes out
    // as 255 blocks, 0x8000 to 0xFF00, and its bytes from 0xFF80 up are not sent. The limit also
    // keeps the 16-bit cast below exact.
    for (std::uint32_t address = applicationStart; address < image.size() && address < lastBlockLimit;
         address += PowerSupplyMailbox::maxWriteData) {
        std::array<std::uint8_t, PowerSupplyMailbox::maxWriteData> block;
        // Has to come before the copy, which may cover just part of the block: with 40 bytes left
        // in the image, the other 88 stay 0xFF.
        block.fill(0xFF);
        const FirmwareImage part = image.window(address, block.size());
        std::copy(part.begin(), part.end(), block.begin());
        if (mailboxWrite(block.data(), static_cast<std::uint16_t>(address), block.size(), supplyPage,
                         blockTimeoutMs) != 0) {
            run.box(Msg::fatalUpdateError);
            return false;
        }
        // Shows the start offset of the block just written: after the block at 0x8100 the gauge
        // stands at 256.
        run.sink.setGauge(static_cast<int>(address - applicationStart));
    }
    return true;
}

void update(Run& run) {
    if (!checkPanel(run))
        return;
    const auto image = identifySupply(run);
    // The supply is identified before the bus is stopped, so an unknown one is turned down with no
    // STOP sent.
    if (!image || !stopBus(run))
        return;
    sleepMs(pauseAfterStopMs);
    if (!writeApplication(run, *image))
        return;

    // 128 bytes of 0xFF, which go to 0x000A up to 0x0089.
    std::array<std::uint8_t, PowerSupplyMailbox::maxWriteData> erased;
    erased.fill(0xFF);
    // The supply restarts on this write; whether it answers first does not matter.
    mailboxWrite(erased.data(), restartAddress, erased.size(), supplyPage, restartTimeoutMs);
    // Gives the restart eight seconds before the mailbox is used again.
    sleepMs(restartPauseMs);

    // Taken from the same image as the application, at 0x1000 to 0x1004, just below the model byte
    // at 0x1005. An image too short to hold all five counts as a failed closing write, and nothing
    // is sent.
    const FirmwareImage closing = image->window(closingAddress, closingLength);
    if (closing.size() != closingLength ||
        mailboxShortWrite(closing.data(), closingAddress, closingLength, supplyPage, closingTimeoutMs) != 0) {
        run.box(Msg::command3Failed);
        return;
    }
    run.sink.log(MessageCatalogue::text(Msg::updateCompletedLine));
    run.box(Msg::updateCompleted);
}

} // namespace

void runPowerSupplyUpdate(ProgressSink& sink, ProcedureContext& context) {
    PanelLink& link = panelLink();
    Run run{sink, link};
    sink.clearLog();
    // The supply's model is not known before the link is open, so both images it might get are put
    // to the check.
    const FirmwareImage imagesSent[] = {PowerSupplyImageA, PowerSupplyImageB};
    if (!firmwareMayBeSent(sink, imagesSent, panelLinkTarget(link, context.portNumber)))
        return;
    link.setProgressSink(&sink);
    // A failed open returns before beginProcedure, so neither START nor endProcedure is due.
    if (link.open(context.portNumber) != 0) {
        sink.ask(openFailureMessage(link), messageCaption, AskButtons::Ok);
        return;
    }
    sink.beginProcedure();

    update(run);

    // START whatever happened since the link was opened, also when STOP was never sent.
    if (link.sendCommand(PanelRegister::startBus) != 0)
        run.box(Msg::startBusCommandFailed);
    link.close();
    sink.endProcedure();
}
