/*
 * Finds which of two modems is on the serial port and starts its update. runModemUpdate opens the
 * port with openSlow and probes; when the read fails it closes the port, and updateStandardModem
 * opens it again at the other speed and needs the text test to pass first. Both ways meet in
 * update, which builds the image copy with the modem's own identity and hands it to loadModem. All
 * of it works on the one link of panelLink(). Once beginProcedure is called, each way out must
 * reach endProcedure, directly or through ModemRun::end.
 */
#include "devices/modem_update.h"

#include "app/clock.h"
#include "devices/image_copy.h"
#include "devices/modem_loader.h"
#include "images/catalogue.h"
#include "images/device_secrets.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "link/placeholder_guard.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {

// The modem takes raw packets on the serial port; over the LAN they would go
// nowhere. In the three languages of the catalogue.
constexpr const char* serialOnlyTexts[] = {
    "Il modem si aggiorna solo dalla porta seriale: togliere la spunta a \"Lan\", collegare il modem alla "
    "porta COM e premere di nuovo il pulsante.",
    "The modem is updated over the serial port only: clear \"Lan\", connect the modem to the COM port and "
    "press the button again.",
    "A modem csak soros porton frissíthető: vegye ki a jelölést a \"Lan\" mezőből, csatlakoztassa a modemet "
    "a COM porthoz, és nyomja meg újra a gombot.",
};

constexpr std::uint16_t presenceAddress = 0xFEC0;
constexpr std::uint32_t presenceLength = 11;
constexpr std::uint16_t identityAddress = 0xFEC0;
constexpr std::uint32_t identityLength = 14;
constexpr std::uint16_t modeTextAddress = 0x4000;
constexpr std::uint32_t modeTextLength = 16;
// The eight characters are compared with bytes 5 to 12, well inside the 16 read.
constexpr std::size_t modeTextOffset = 5;
constexpr std::string_view programmingModeText = "MODEM ST";
constexpr std::string_view programmingModeCommand = "nnfrpofc_omjrnzdqu_febcji";
constexpr int programmingModeAttempts = 4;
constexpr unsigned pauseAroundCommandMs = 300;
constexpr std::uint8_t probingAttempts = 2;
constexpr int startGaugeRange = 1500;

// One modem kind: where its application lies and how its images are stored.
struct ModemKind {
    const FirmwareImage& image;
    std::uint32_t first;
    std::uint32_t length;
    const FirmwareImage& kernel;
    const std::array<std::uint8_t, 7>& idCode;
    bool scrambled;
};

// Both windows end at 0x10000 (0xA000 + 0x6000, 0x4000 + 0xC000), so the identity block at 0xFEC0
// and the ID code offsets lie inside them.
const ModemKind telquo{
    TelquoModemImage, 0xA000, 0x6000, TelquoModemKernel, device_secrets::flashIdFamilyA, false};
const ModemKind standardModem{
    StandardModemImage, 0x4000, 0xC000, StandardModemKernel, device_secrets::flashIdFamilyB, true};

bool readsFromModem(PanelLink& link, std::uint8_t* destination, std::uint16_t address, std::uint32_t length) {
    return link.readBlock(destination, address, length, 0, 0) == 0;
}

// The application region with the modem's identity block and ID code in place;
// box 95 when the identity block cannot be read.
std::optional<ImageCopy> workingCopy(ModemRun& run, const ModemKind& kind) {
    std::optional<ImageCopy> copy = ImageCopy::of(kind.image, kind.first, kind.length);
    std::array<std::uint8_t, identityLength> identity{};
    // The read comes first, and the copy is tested before it is used; a missing window or bytes
    // that do not fit end in the same box as a failed read.
    if (!readsFromModem(run.link, identity.data(), identityAddress, identity.size()) || !copy ||
        !copy->place(identityAddress, identity, kind.scrambled) ||
        !copy->placeFlashIdCode(kind.idCode, kind.scrambled)) {
        run.box(Msg::readingErrorOnModem);
        return std::nullopt;
    }
    return copy;
}

void update(ModemRun& run, const ModemKind& kind) {
    run.phase(1);
    // The identity is read before loadModem sends the update-mode command; the copy stays alive
    // here because loadModem gets only a reference to it.
    const std::optional<ImageCopy> copy = workingCopy(run, kind);
    if (!copy) {
        run.end();
        return;
    }
    loadModem(run, {kind.kernel, *copy});
}

void updateStandardModem(ModemRun& run, const ProcedureContext& context) {
    run.sink.showGauge(startGaugeRange);
    if (run.link.open(context.portNumber) != 0) {
        run.sink.ask(openFailureMessage(run.link), messageCaption, AskButtons::Ok);
        // The link did not open, so the procedure is ended without ModemRun::end, which would
        // close it.
        run.sink.endProcedure();
        return;
    }
    // Only the expected text lets the update go on; no answer and another answer give the same
    // box.
    if (testProgrammingMode() != ProgrammingMode::Shown) {
        run.box(Msg::deviceDisconnected);
        run.end();
        return;
    }
    run.sink.pumpEvents();
    std::array<std::uint8_t, presenceLength> presence{};
    if (!readsFromModem(run.link, presence.data(), presenceAddress, presence.size())) {
        run.box(Msg::deviceDisconnected);
        run.end();
        return;
    }
    run.log(Msg::updatingStandardModemLine);
    update(run, standardModem);
}

} // namespace

ProgrammingMode testProgrammingMode() {
    PanelLink& link = panelLink();
    std::array<std::uint8_t, modeTextLength> answer{};
    auto read = [&] {
        // Set before each read, so the probe does not depend on a count left by others.
        link.setRetries(probingAttempts);
        return readsFromModem(link, answer.data(), modeTextAddress, answer.size());
    };
    auto showsProgrammingMode = [&] {
        return std::equal(programmingModeText.begin(), programmingModeText.end(),
                          answer.begin() + modeTextOffset);
    };
    // A modem already in the mode gets no command; one that answers with another text still does.
    if (read() && showsProgrammingMode())
        return ProgrammingMode::Shown;
    for (int attempt = 0; attempt < programmingModeAttempts; ++attempt) {
        sleepMs(pauseAroundCommandMs);
        link.writeRaw(reinterpret_cast<const std::uint8_t*>(programmingModeCommand.data()),
                      programmingModeCommand.size());
        sleepMs(pauseAroundCommandMs);
        // The first answer after a command decides, whatever it says; the remaining attempts are
        // for silence only.
        if (read())
            return showsProgrammingMode() ? ProgrammingMode::Shown : ProgrammingMode::OtherAnswer;
    }
    return ProgrammingMode::NeverAnswered;
}

void runModemUpdate(ProgressSink& sink, ProcedureContext& context) {
    PanelLink& link = panelLink();
    ModemRun run{sink, link};
    sink.clearLog();
    if (context.lanMode || link.lanMode()) {
        sink.ask(serialOnlyTexts[MessageCatalogue::current()], messageCaption, AskButtons::Ok);
        return;
    }
    // The modem is always on the serial port itself, whatever the LAN settings say.
    const FirmwareImage imagesSent[] = {TelquoModemImage, TelquoModemKernel, StandardModemImage,
                                        StandardModemKernel};
    const std::optional<std::string> device = link.devicePath(context.portNumber);
    const LinkTarget target = device ? LinkTarget{LinkTarget::Kind::SerialDevice, *device} : LinkTarget{};
    // Which modem answers is known only after opening, so the check covers the images of both.
    if (!firmwareMayBeSent(sink, imagesSent, target))
        return;
    link.set128ByteFrames(false);
    link.setProgressSink(&sink);
    sink.showGauge(startGaugeRange);
    if (link.openSlow(context.portNumber) != 0) {
        sink.ask(MessageCatalogue::format(Msg::unableToOpenComPort, context.portNumber), messageCaption,
                 AskButtons::Ok);
        // beginProcedure has not run yet, so no endProcedure is needed.
        return;
    }
    sink.beginProcedure();
    sink.pumpEvents();

    std::array<std::uint8_t, presenceLength> presence{};
    link.setRetries(probingAttempts);
    if (!readsFromModem(link, presence.data(), presenceAddress, presence.size())) {
        run.log(Msg::corvaneModemDisconnectedLine);
        // The port must be free before updateStandardModem opens it at its own speed.
        link.close();
        updateStandardModem(run, context);
        return;
    }
    run.log(Msg::updatingTelquoLine);
    update(run, telquo);
}
