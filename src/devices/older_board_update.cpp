/*
 * Updates the older network board over a LAN connection. runOlderBoardUpdate opens and closes the
 * connection around update, which asks for the board's identity, puts it into a copy of the
 * firmware, sends a loader, has the board switch over and sends the firmware. The steps depend on
 * their order, and the first that fails shows its own box and ends the run. Data blocks are
 * confirmed by a running sum that Run::sendBlock carries from block to block and that starts at
 * zero for the loader and again for the firmware.
 */
#include "devices/older_board_update.h"

#include "app/clock.h"
#include "devices/image_copy.h"
#include "devices/older_board_answers.h"
#include "images/catalogue.h"
#include "link/lan_link.h"
#include "link/open_failure_message.h"
#include "link/placeholder_guard.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <optional>
#include <span>
#include <string>

namespace {

// The board's own text, the same in every language.
constexpr const char* connectionFailedText = "Errore apertura connessione";

constexpr std::uint8_t commandQuery = 0x01;
constexpr std::uint8_t commandSwitchOver = 0x02;
constexpr std::uint8_t commandFirmwareFollows = 0x03;
constexpr std::uint8_t firmwareFollowsParameter = 0x40;
constexpr std::uint8_t commandClose = 0xFF;

// Inside the firmware window: 0xFED4 less 0x4000 is byte 0xBED4 of the copy.
constexpr std::uint32_t identityOffset = 0xFED4;
constexpr std::size_t loaderBlock = 128;
constexpr std::uint32_t loaderLength = 1792;
constexpr std::uint32_t firmwareFirst = 0x4000;
constexpr std::uint32_t firmwareLength = 0xFFFF; // up to 0x13FFE
constexpr std::size_t firmwareBlock = 256;
// 255 * 256 = 65280 bytes; the other 255 of the 65535 go out as one short block.
constexpr int fullFirmwareBlocks = 255;
// Ten gauge steps per loader byte: 10 * 1792 = 17920.
constexpr int loaderGaugeRange = 17920;
constexpr int loaderGaugeStep = 10;
// The index of the last full block, as the gauge is set to the block index.
constexpr int firmwareGaugeRange = 254;

constexpr long answerTimeoutUs = 1'000'000;
constexpr unsigned pauseAfterQueryMs = 3000;
constexpr unsigned pauseAfterLoaderBlockMs = 100;
constexpr unsigned pauseAfterLoaderMs = 300;
constexpr unsigned switchOverMs = 8000;
constexpr unsigned pauseAroundCommandMs = 300;
constexpr unsigned pauseBeforeAcknowledgementMs = 30;

// Why the connection failed, in the three languages of the catalogue.
struct Reason {
    const char* texts[3];
};
constexpr Reason refused{{"la scheda ha rifiutato la connessione", "the board refused the connection",
                          "a kártya visszautasította a kapcsolatot"}};
constexpr Reason unknownHost{{"indirizzo sconosciuto", "unknown address", "ismeretlen cím"}};
constexpr Reason timedOut{{"la scheda non risponde (tempo scaduto)", "the board does not answer (timed out)",
                           "a kártya nem válaszol (időtúllépés)"}};
constexpr Reason passwordNotSent{{"la password non è stata inviata", "the password could not be sent",
                                  "a jelszót nem sikerült elküldeni"}};

// The result code and the error kind are tried first; refusal and timeout are recognised by
// finding the system's error text in the link's message. A failure that matches none is logged in
// its own words.
std::string reasonText(const LanLink& lan, int result) {
    const std::string& failure = lan.lastFailure();
    const Reason* reason = nullptr;
    if (result == LanLink::greetingFailed)
        reason = &passwordNotSent;
    else if (lan.lastError().kind == LinkErrorKind::UnknownHost)
        reason = &unknownHost;
    else if (failure.find(std::strerror(ECONNREFUSED)) != std::string::npos)
        reason = &refused;
    else if (failure.find(std::strerror(ETIMEDOUT)) != std::string::npos)
        reason = &timedOut;
    const std::string where = lan.host() + ":" + std::to_string(lan.port()) + ": ";
    return where + (reason ? reason->texts[MessageCatalogue::current()] : failure) + "\n";
}

struct Run {
    ProgressSink& sink;
    LanLink& lan;

    void box(int message) { sink.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok); }

    bool send(std::span<const std::uint8_t> bytes) {
        return lan.sendRaw(bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    }
    bool sendCommand(std::uint8_t code, std::uint8_t parameter = 0x00) {
        // The code goes in byte 2 and the parameter in byte 5; the other six bytes are the same
        // for each command.
        const std::array<std::uint8_t, 8> record{0xF8, 0x73, code, 0x00, 0x00, parameter, 0x00, 0xFF};
        return send(record);
    }
    // The answer's byte count: all of them, fewer when the board closed, -1 when none came in time.
    long receive(std::span<std::uint8_t> answer) {
        return lan.receive(answer.data(), answer.size(), answerTimeoutUs);
    }
    // Sends a block and checks the acknowledgement against the phase's running sum.
    bool sendBlock(std::span<const std::uint8_t> block, std::uint8_t& sum, unsigned pauseBeforeAnswerMs) {
        // Only the low byte is kept, as the board answers with a single sum byte: from 0xF0, a
        // block adding up to 0x120 gives 0x10. The sum must include this block before the answer
        // is compared.
        sum = static_cast<std::uint8_t>(std::accumulate(block.begin(), block.end(), unsigned(sum)));
        if (!send(block))
            return false;
        sleepMs(pauseBeforeAnswerMs);
        std::array<std::uint8_t, OlderBoardAnswer::acknowledgementLength> acknowledgement{};
        const long received = receive(acknowledgement);
        return OlderBoardAnswer::acknowledges(acknowledgement, received, sum);
    }
};

// The board's six identity bytes; box 85 or 186 when the query fails.
std::optional<OlderBoardAnswer::Identity> query(Run& run) {
    std::array<std::uint8_t, OlderBoardAnswer::queryLength> answer{};
    // An answer cut short is refused here; a whole one with a wrong sum is refused below with
    // another box.
    if (!run.sendCommand(commandQuery) || run.receive(answer) != static_cast<long>(answer.size())) {
        run.box(Msg::kernelWriteFailed);
        return std::nullopt;
    }
    const auto identity = OlderBoardAnswer::identityOf(answer);
    if (!identity)
        run.box(Msg::releaseNotUpdatableLine);
    return identity;
}

bool sendLoader(Run& run) {
    const FirmwareImage loader = NetvoraKLoader.window(0, loaderLength);
    // A window of another size stops here, before the loop takes 14 blocks straight from its data.
    if (loader.size() != loaderLength) {
        run.box(Msg::kernelWriteFailed);
        return false;
    }
    std::uint8_t sum = 0;
    for (std::uint32_t offset = 0; offset < loaderLength; offset += loaderBlock) {
        if (!run.sendBlock(std::span(loader.data() + offset, loaderBlock), sum, 0)) {
            run.box(Msg::kernelWriteFailed);
            return false;
        }
        // The gauge shows the block's start, so the last loop step gives 16640 and the full 17920
        // is set after the loop.
        run.sink.setGauge(static_cast<int>(loaderGaugeStep * offset));
        run.sink.pumpEvents();
        sleepMs(pauseAfterLoaderBlockMs);
    }
    run.sink.setGauge(loaderGaugeRange);
    sleepMs(pauseAfterLoaderBlockMs);
    run.sink.pumpEvents();
    sleepMs(pauseAfterLoaderMs);
    return true;
}

// Command 0x02: answered with 0xAA, or the board closes the connection as it
// switches over; then the firmware goes over a new connection after the pause.
bool switchOver(Run& run) {
    std::array<std::uint8_t, OlderBoardAnswer::acknowledgementLength> answer{};
    // Starts at -1 so that a command that could not be sent counts as refused; 0 would be taken
    // for a closed connection.
    long received = -1;
    if (run.sendCommand(commandSwitchOver))
        received = run.receive(answer);
    const OlderBoardAnswer::SwitchOver outcome = OlderBoardAnswer::switchOverOf(answer, received);
    const bool closed = outcome == OlderBoardAnswer::SwitchOver::Closed;
    if (outcome == OlderBoardAnswer::SwitchOver::Refused) {
        run.box(Msg::programmingErrorNotUpdated);
        return false;
    }
    // Both outcomes wait, and a new connection is tried only after the wait; one on which the
    // board answered stays in use.
    sleepMs(switchOverMs);
    if (closed && run.lan.open(run.lan.host(), run.lan.greeting(), run.lan.port()) != 0) {
        run.box(Msg::programmingErrorNotUpdated);
        return false;
    }
    if (!run.sendCommand(commandFirmwareFollows, firmwareFollowsParameter)) {
        run.box(Msg::programmingErrorNotUpdated);
        return false;
    }
    sleepMs(pauseAroundCommandMs);
    return true;
}

bool sendFirmware(Run& run, const ImageCopy& firmware) {
    run.sink.showGauge(firmwareGaugeRange);
    const std::vector<std::uint8_t>& bytes = firmware.bytes();
    std::uint8_t sum = 0;
    for (int block = 0; block < fullFirmwareBlocks; ++block) {
        // bytes has 0xFFFF elements, since ImageCopy::of gives the whole window or nothing, so
        // these reads stay inside it.
        if (!run.sendBlock(std::span(bytes.data() + firmwareBlock * block, firmwareBlock), sum,
                           pauseBeforeAcknowledgementMs)) {
            run.box(Msg::fatalUpdateError);
            return false;
        }
        run.sink.setGauge(block);
        run.sink.pumpEvents();
    }
    run.sink.pumpEvents();
    const std::size_t done = firmwareBlock * fullFirmwareBlocks;
    if (!run.sendBlock(std::span(bytes.data() + done, bytes.size() - done), sum, 0)) {
        run.box(Msg::fatalUpdateError);
        return false;
    }
    return true;
}

bool update(Run& run) {
    const auto identity = query(run);
    if (!identity)
        return false;
    // The copy is made before the loader is sent, so an image that does not fit is found while the
    // board has only been queried.
    std::optional<ImageCopy> firmware = ImageCopy::of(NetvoraKFirmware, firmwareFirst, firmwareLength);
    if (!firmware || !firmware->place(identityOffset, *identity, false)) {
        run.box(Msg::fatalUpdateError);
        return false;
    }
    run.sink.log(MessageCatalogue::text(Msg::updatingTolmlinkALine));
    sleepMs(pauseAfterQueryMs);
    run.sink.showGauge(loaderGaugeRange);
    // Evaluated left to right: the switch-over is not asked for unless every loader block was
    // acknowledged, and no firmware goes out before it.
    if (!sendLoader(run) || !switchOver(run) || !sendFirmware(run, *firmware))
        return false;
    sleepMs(pauseAroundCommandMs);
    if (!run.sendCommand(commandClose)) {
        run.box(Msg::programmingErrorNotUpdated);
        return false;
    }
    sleepMs(pauseAroundCommandMs);
    return true;
}

} // namespace

void runOlderBoardUpdate(ProgressSink& sink, ProcedureContext&) {
    LanLink& lan = lanLink();
    Run run{sink, lan};
    sink.clearLog();
    const FirmwareImage imagesSent[] = {NetvoraKLoader, NetvoraKFirmware};
    // Asked before the connection is opened, so a refusal has nothing to close or unlock.
    if (!firmwareMayBeSent(sink, imagesSent, {LinkTarget::Kind::NetworkHost, lan.host()}))
        return;
    const int opened = lan.open(lan.host(), lan.greeting(), lan.port());
    if (opened != 0) {
        sink.log(reasonText(lan, opened));
        sink.ask(connectionFailedText, messageCaption, AskButtons::Ok);
        return;
    }
    sink.beginProcedure();
    const bool done = update(run);
    // Runs whether update worked or not, as update leaves the closing to this place.
    lan.close();
    sink.endProcedure();
    if (done) {
        sink.log(MessageCatalogue::text(Msg::updateCompletedLine));
        run.box(Msg::updateCompleted);
    }
}
