/*
 * Runs the page's read and write commands. Each takes one snapshot of the inputs, turns the texts
 * into numbers, refuses bad ones with a message box, and then opens the panel link, whatever the
 * transport, and hands a DebugTarget to DebugTransfer. A read gathers its bytes in a buffer and
 * fills the dump only once the transfer has succeeded. A write takes its bytes from the dump
 * itself. The link is closed after a failed transfer as well as after a good one.
 */
#include "service/debug_commands.h"

#include "app/clock.h"
#include "app/progress_sink.h"
#include "link/panel_link.h"
#include "service/debug_dump.h"
#include "service/debug_input.h"
#include "service/debug_page_view.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t maxPortNumber = 255;
// The page number is later narrowed to 8 bits; this limit keeps that cast from changing it.
constexpr std::uint32_t maxPageByte = 255;
constexpr std::uint32_t anyNumber = std::numeric_limits<std::uint32_t>::max();

// The page's gauge follows the link while the page transfers; the window's
// gauge has it back afterwards.
class PageGaugeOnLink {
  public:
    // The link's present sink is stored by the initialisers, before the body replaces it; read any
    // later, it would be the page's own.
    PageGaugeOnLink(PanelLink& link, ProgressSink& pageSink)
        : link_(link), pageSink_(pageSink), windowSink_(link.progressSink()) {
        link_.setProgressSink(&pageSink_);
        pageSink_.attachGauge();
    }
    // Also runs on the early return of a failed read. Link and page sink are held by reference and
    // must outlive this object.
    ~PageGaugeOnLink() {
        pageSink_.detachGauge();
        link_.setProgressSink(windowSink_);
    }
    // A copy would detach the gauge and restore the sink a second time.
    PageGaugeOnLink(const PageGaugeOnLink&) = delete;
    PageGaugeOnLink& operator=(const PageGaugeOnLink&) = delete;

  private:
    PanelLink& link_;
    ProgressSink& pageSink_;
    ProgressSink* windowSink_;
};

void showError(DebugPageView& page, const std::string& text) {
    page.sink().ask(text, MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
}

// A refusal of the read also ends the repeated reading.
void refuseRead(DebugPageView& page, const std::string& text) {
    // Stopped before the box appears, so the repeated reading is already off while the box waits
    // for its answer.
    page.stopContinuousRead();
    showError(page, text);
}

std::string fieldNotValidText(const char* field) {
    return std::string("Valore non valido nel campo \"") + field + "\"";
}

std::string readCountTooLargeText() {
    return "Numero troppo grande: si leggono al massimo " + std::to_string(DebugInput::maxReadCount) +
           " byte";
}

std::string writeTextTooLargeText() {
    return "Troppi dati da scrivere: al massimo " + std::to_string(DebugInput::maxWriteText) + " caratteri";
}

std::string directCountTooLargeText() {
    return "Con \"Usa IP\" si trasferiscono al massimo " + std::to_string(DebugTransfer::maxDirectCount) +
           " byte alla volta";
}

// Several boxes may be set at once; the first match wins, so the power supply goes before the
// direct network, and that before the older board.
DebugTransport transportOf(const DebugPageInputs& inputs) {
    if (inputs.powerSupply)
        return DebugTransport::PowerSupplyMailbox;
    if (inputs.directNetwork)
        return DebugTransport::Direct;
    if (inputs.olderBoard)
        return DebugTransport::OlderBoard;
    return DebugTransport::Serial;
}

// A port that is not a number is port 0, which names no device: the open fails.
int portNumber(const DebugPageInputs& inputs) {
    // An empty text already parses as 0; "300" is above maxPortNumber, gives nullopt and so
    // becomes 0 as well.
    return static_cast<int>(DebugInput::parseDecimalField(inputs.portText, maxPortNumber).value_or(0));
}

void openLink(PanelLink& link, const DebugPageInputs& inputs) {
    // Its result is not looked at: a link that did not open fails the transfer.
    link.open(portNumber(inputs));
    if (inputs.frames128)
        link.set128ByteFrames(true);
}

void showBytes(DebugPageView& page, const std::vector<std::uint8_t>& bytes, std::uint32_t alignment,
               bool textView) {
    // The text view is built up by appending, so the old dump has to be cleared first; the
    // hexadecimal view replaces it in one call.
    if (textView) {
        page.clearDump();
        const std::vector<std::string> pieces = DebugDump::textPieces(bytes, alignment);
        for (const std::string& piece : pieces) {
            // One pause for each line: 65536 bytes at alignment 16 make 4096 pieces and as many
            // pauses. Alignment 0 gives a single piece and no pause.
            if (alignment != 0)
                sleepMs(1);
            page.appendDump(piece);
        }
        return;
    }
    page.replaceDump(DebugDump::hexText(bytes, alignment));
}

// The bytes the write sends, or nullopt when the typed text is refused.
std::optional<std::vector<std::uint8_t>> bytesToWrite(DebugPageView& page, bool textView) {
    const std::string dump = page.dumpText();
    // Measured on the raw text, blanks and line breaks included, before the view matters.
    if (dump.size() > DebugInput::maxWriteText) {
        showError(page, writeTextTooLargeText());
        return std::nullopt;
    }
    if (textView) {
        // One character is one byte in the text view, so the count field can show the length; the
        // hexadecimal view leaves the field alone.
        page.setCount(dump.size());
        return std::vector<std::uint8_t>(dump.begin(), dump.end());
    }
    const std::string collected = DebugInput::collectLines(dump);
    // Measured again because collecting can add a character: a last line without a line break
    // still gains a blank, so 1000000 characters can become 1000001.
    if (collected.size() > DebugInput::maxWriteText) {
        showError(page, writeTextTooLargeText());
        return std::nullopt;
    }
    // Gives an empty vector when the text holds no pair of digits; runDebugWrite refuses that
    // case.
    return DebugInput::hexBytes(collected);
}

} // namespace

int runDebugRead(DebugPageView& page) {
    const DebugPageInputs inputs = page.inputs();
    const auto alignment = DebugInput::parseDecimalField(inputs.alignmentText, anyNumber);
    // Only an unreadable alignment is refused here; 0, which an empty field also gives, is valid
    // for the text view.
    if (!alignment) {
        refuseRead(page, fieldNotValidText("Allineamento"));
        return 1;
    }
    const auto pageByte = DebugInput::parseDecimalField(inputs.pageText, maxPageByte);
    if (!pageByte) {
        refuseRead(page, fieldNotValidText("Dispositivo"));
        return 1;
    }
    const auto address = DebugInput::parseAddress(inputs.addressText);
    if (!address) {
        refuseRead(page, MessageCatalogue::text(Msg::addressNotValid));
        return 1;
    }
    const auto count = DebugInput::parseDecimalField(inputs.countText, anyNumber);
    if (!count) {
        refuseRead(page, fieldNotValidText("Numero"));
        return 1;
    }
    // Must come before the buffer is allocated, since the field itself accepts any 32-bit number.
    if (*count > DebugInput::maxReadCount) {
        refuseRead(page, readCountTooLargeText());
        return 1;
    }
    const DebugTarget target{transportOf(inputs), DebugBank::forRead(inputs.memory),
                             static_cast<std::uint8_t>(*pageByte), inputs.positionScramble, inputs.board};
    // maxReadCount is 65536, one more than the 65535 of the direct transport, so that transport
    // needs its own test.
    if (target.transport == DebugTransport::Direct && *count > DebugTransfer::maxDirectCount) {
        refuseRead(page, directCountTooLargeText());
        return 1;
    }

    PanelLink& link = panelLink();
    // An empty count field means 0: the buffer is then empty and the transfer still runs, with
    // length 0.
    std::vector<std::uint8_t> bytes(*count);
    {
        // The page's sink is in place before the link opens. The block ends before the dump is
        // filled, so the window has its sink back by then.
        const PageGaugeOnLink gauge(link, page.sink());
        openLink(link, inputs);
        if (DebugTransfer::read(target, bytes.data(), *address, *count, page.sink()) != 0) {
            // The box is shown while the link is still open and the page's gauge still attached;
            // both are undone after it is answered.
            refuseRead(page, MessageCatalogue::text(Msg::readingError));
            link.close();
            return 1;
        }
        link.close();
    }
    // The hexadecimal view needs a line length. The test follows the transfer, so alignment 0 is
    // refused after the bytes have been read, and they are not shown.
    if (!inputs.textView && *alignment == 0) {
        refuseRead(page, MessageCatalogue::text(Msg::alignmentCannotBeZero));
        return 1;
    }
    showBytes(page, bytes, *alignment, inputs.textView);
    return 0;
}

int runDebugWrite(DebugPageView& page) {
    const DebugPageInputs inputs = page.inputs();
    const auto pageByte = DebugInput::parseDecimalField(inputs.pageText, maxPageByte);
    if (!pageByte) {
        showError(page, fieldNotValidText("Dispositivo"));
        return 1;
    }
    // Converted before the address is checked: in the text view the count field has already
    // changed when a bad address is refused.
    const std::optional<std::vector<std::uint8_t>> bytes = bytesToWrite(page, inputs.textView);
    if (!bytes)
        return 1;
    if (bytes->empty()) {
        showError(page, MessageCatalogue::text(Msg::noData));
        return 1;
    }
    const auto address = DebugInput::parseAddress(inputs.addressText);
    if (!address) {
        showError(page, MessageCatalogue::text(Msg::addressNotValid));
        return 1;
    }
    const DebugTarget target{transportOf(inputs), DebugBank::forWrite(inputs.memory),
                             static_cast<std::uint8_t>(*pageByte), inputs.positionScramble, inputs.board};
    // The size is at most maxWriteText, 1000000, so it fits in 32 bits.
    const auto count = static_cast<std::uint32_t>(bytes->size());
    if (target.transport == DebugTransport::Direct && count > DebugTransfer::maxDirectCount) {
        showError(page, directCountTooLargeText());
        return 1;
    }

    PanelLink& link = panelLink();
    int result = 0;
    {
        openLink(link, inputs);
        // Here the link opens first, so the page's sink serves the transfer but not the open.
        const PageGaugeOnLink gauge(link, page.sink());
        result = DebugTransfer::write(target, bytes->data(), *address, count, page.sink());
        if (result != 0)
            showError(page, MessageCatalogue::text(Msg::writingError));
        link.close();
    }
    // The transports fail with differing codes; callers get 1 for each of them.
    return result == 0 ? 0 : 1;
}
