/*
 * Finds a panel by reading its model code register and runs brand updates on what it finds.
 * scanPorts varies the port and stores the hit in the context; searchPanel keeps to that port and
 * varies the brand instead. runForBrand builds on searchPanel and hands control to the caller's
 * procedure. The shared state is currentBrand: searchPanel leaves it at the last row tried, and
 * runForBrand mixes fields of the chosen brand into it for the length of the procedure.
 */
#include "panel/panel_commands.h"

#include "images/brand_table.h"
#include "link/frame_codec.h"
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "panel/panel_info.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>

namespace {

constexpr int lastScannedPort = 100;

using ModelCode = std::array<std::uint8_t, PanelRegister::modelCodeLength>;

// One frame, no retry: a port without a panel costs one time-out only.
std::optional<int> probeModel(PanelLink& link) {
    ModelCode code{};
    if (link.readFrame(code.data(), PanelRegister::modelCode, code.size(), registerBank, 0) != 0)
        return std::nullopt;
    // An answer with an unknown code also gives no value, so the scan passes over a foreign device
    // as it does over a silent port.
    return modelIndexOf(std::string(code.begin(), code.end()));
}

} // namespace

int scanPorts(ProgressSink& sink, ProcedureContext& context) {
    PanelLink& link = panelLink();
    link.setProgressSink(&sink);
    sink.clearLog();
    for (int port = 1; port <= lastScannedPort; ++port) {
        // Ports that cannot be opened cost no wait, but a hundred of them add up.
        sink.pumpEvents();
        // Lets go of the port tried before: the paths that continue below leave it open.
        link.close();
        if (link.open(port) != 0)
            continue;
        const std::optional<int> model = probeModel(link);
        if (!model)
            continue;
        sink.log(MessageCatalogue::text(panelModel(*model)->foundMessage));
        // Which device the number stands for: what an installer maps in the settings.
        sink.log("COM" + std::to_string(port) + ": " + link.devicePath(port).value_or("") + "\n");
        context.portNumber = port;
        link.close();
        return port;
    }
    link.close();
    const std::string& notFound = MessageCatalogue::text(Msg::noPanelIdentified);
    sink.log(notFound);
    sink.ask(notFound, MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
    // The scan starts at 1, so 0 cannot be mistaken for a port. context.portNumber keeps its
    // earlier value.
    return 0;
}

BrandSearchResult searchPanel(ProgressSink& sink, ProcedureContext& context) {
    PanelLink& link = panelLink();
    link.setProgressSink(&sink);
    BrandSearchResult result;
    if (link.open(context.portNumber) != 0) {
        sink.ask(openFailureMessage(link), messageCaption, AskButtons::Ok);
        return result;
    }
    // The test on found comes before the next selectBrand, which is what leaves currentBrand at
    // the brand that answered.
    for (std::size_t brand = 0; brand < ImageCatalogue::brandCount && !result.found; ++brand) {
        selectBrand(brand);
        // A wrong brand gets no answer, so further retries would only multiply the time-outs.
        link.setRetries(1);
        ModelCode code{};
        if (link.readBlock(code.data(), PanelRegister::modelCode, code.size(), registerBank, 0) == 0) {
            result.found = true;
            result.brandIndex = static_cast<int>(brand);
            result.foundText = std::string(currentBrand.foundText);
            result.modelCode.assign(code.begin(), code.end());
        }
    }
    link.close();
    if (!result.found)
        sink.ask(noPanelFoundText, messageCaption, AskButtons::Ok);
    return result;
}

bool runForBrand(ProgressSink& sink, ProcedureContext& context, int brandIndex, BrandRunTarget target,
                 const BrandProcedure& procedure) {
    // The range is tested on the signed value, before the casts to size_t below would turn -1 into
    // a huge index.
    if (brandIndex < 0 || brandIndex >= static_cast<int>(ImageCatalogue::brandCount))
        return false;
    // The link keeps talking with the key the panel answered to.
    if (!searchPanel(sink, context).found)
        return false;

    const BrandRecord& chosen = ImageCatalogue::brandRow(static_cast<std::size_t>(brandIndex));
    // Only the named fields are copied. Assigning the whole record would also replace what belongs
    // to the detected brand, including the key the link still needs.
    if (target == BrandRunTarget::PanelFirmware) {
        currentBrand.image702 = chosen.image702;
        currentBrand.image703 = chosen.image703;
        currentBrand.image704 = chosen.image704;
        currentBrand.image701 = chosen.image701;
        currentBrand.length702 = chosen.length702;
        currentBrand.length703 = chosen.length703;
        currentBrand.length704 = chosen.length704;
        currentBrand.length701 = chosen.length701;
        currentBrand.brandCode = chosen.brandCode;
    } else {
        currentBrand.brandIndex = chosen.brandIndex;
    }
    // searchPanel has closed the link again, so the procedure has to open it itself.
    procedure(sink, context);

    // The updated device now carries the chosen brand's firmware, whatever the outcome.
    selectBrand(static_cast<std::size_t>(brandIndex));
    return true;
}
