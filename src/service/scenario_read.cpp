/*
 * Asks a device on the serial line for the scenario of a user code and turns the raw reply into a
 * name or a message. Building the request and judging the reply are free of input and output;
 * readGsmScenario joins them around the link. It checks the code and the LAN mode before opening
 * the port, and closes the port before showing the outcome.
 */
#include "service/scenario_read.h"

#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "link/support_trace.h"

#include <numeric>

namespace ScenarioRead {
namespace {

constexpr std::uint8_t requestStart = 0x02;
constexpr std::uint8_t unusedCodeByte = 0xFF;
constexpr std::uint8_t noScenario = 0xFF;
constexpr std::size_t nameStart = 5;
constexpr std::size_t nameLength = 16;

// The sum is kept modulo 256, since the cast drops the higher bits.
std::uint8_t sumOf(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Bytes above 0x7F are shown as the ISO 8859-1 characters they stand for;
// control bytes as blanks, so that the label shows all sixteen places.
std::string nameText(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (byte < 0x20 || byte == 0x7F) {
            text += ' ';
        } else if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            // Two-byte UTF-8: the top two bits go into the first byte and the low six into the
            // second. 0xE8 gives 0xC3 0xA8, which is "è".
            text += static_cast<char>(0xC0 | byte >> 6);
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace

// Digits are sent as values, not as characters, and unused places stay 0xFF. "123" gives 02 01 02
// 03 FF FF FF and the sum 05, because 8 + 3 * 255 = 773, which is 5 modulo 256.
std::optional<Request> requestFor(std::string_view code) {
    if (code.empty() || code.size() > maxCodeLength)
        return std::nullopt;
    Request request;
    request.fill(unusedCodeByte);
    request[0] = requestStart;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] < '0' || code[i] > '9')
            return std::nullopt;
        request[i + 1] = static_cast<std::uint8_t>(code[i] - '0');
    }
    request[requestSize - 1] = sumOf(std::span(request).first(requestSize - 1));
    return request;
}

// The length is tested first because the later steps index up to the last byte. The checksum comes
// next, so that reply[0] is not interpreted in a damaged reply. The name fills bytes 5 to 20, just
// before the checksum in byte 21.
ReplyMeaning meaningOf(std::span<const std::uint8_t> reply) {
    if (reply.size() < replySize)
        return {std::nullopt,
                "Errore il numero di caratteri ricevuto e' " + std::to_string(reply.size()) + " "};
    if (sumOf(reply.first(replySize - 1)) != reply[replySize - 1])
        return {std::nullopt, "Errore checksum"};
    if (reply[0] == noScenario)
        return {std::nullopt, "Nessuno scenario attivo oppure codice non valido"};
    return {nameText(reply.subspan(nameStart, nameLength)), {}};
}

} // namespace ScenarioRead

namespace {

constexpr const char* codeRefusedText = "Campo codice errato";
constexpr const char* lanRefusedText =
    "La lettura dello scenario usa la porta seriale: togliere la spunta a \"Lan\" e riprovare";

void show(ProgressSink& sink, const std::string& text) {
    sink.ask(text, messageCaption, AskButtons::Ok);
}

} // namespace

int readGsmScenario(ProgressSink& sink, ProcedureContext& context) {
    const std::optional<ScenarioRead::Request> request = ScenarioRead::requestFor(context.scenarioCode);
    if (!request) {
        show(sink, codeRefusedText);
        return 1;
    }
    PanelLink& link = panelLink();
    // The LAN transport opens no serial port for the raw exchange.
    if (context.lanMode || link.lanMode()) {
        show(sink, lanRefusedText);
        return 1;
    }
    if (link.open(context.portNumber) != 0) {
        show(sink, openFailureMessage(link));
        return 1;
    }
    // Bytes left from earlier traffic would otherwise be read as the start of this reply.
    link.discardInput();
    std::array<std::uint8_t, ScenarioRead::replySize> reply{};
    int received = 0;
    // The request carries the user's code.
    const bool sent = [&] {
        const TraceSecret secret("user code");
        return link.writeRaw(request->data(), request->size()) == 0;
    }();
    if (sent)
        received = link.readRaw(reply.data(), reply.size(), ScenarioRead::replyTimeoutMs);
    // A failed write leaves received at 0 and a negative read result is raised to 0, so both end
    // as the message about too few characters. Without std::max a negative count would become a
    // huge size.
    const ScenarioRead::ReplyMeaning meaning =
        ScenarioRead::meaningOf(std::span(reply).first(static_cast<std::size_t>(std::max(received, 0))));
    link.close();
    if (!meaning.name) {
        show(sink, meaning.message);
        return 1;
    }
    // Set only on success; on the other paths the context keeps its earlier name.
    context.scenarioName = *meaning.name;
    return 0;
}
