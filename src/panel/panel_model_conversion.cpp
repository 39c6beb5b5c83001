/*
 * Carries the programming data of one panel into a larger one, holding them in memory while the
 * user swaps the panels. run() identifies the first panel, reads it into the source image, waits
 * for the swap, identifies the second panel and lets convertInto() climb through 701, 702, 703 and
 * 704 one step at a time before the target image is written. The images and the matched layout are
 * shared state that outlives a run, so the layout has to match the connected panel before each
 * read or write.
 */
#include "panel/panel_model_conversion.h"

#include "app/clock.h"
#include "link/frame_codec.h"
#include "link/lan_link.h"
#include "link/open_failure_message.h"
#include "panel/model_steps.h"
#include "panel/panel_info.h"
#include "panel/panel_layout.h"
#include "panel/programming_state.h"
#include "panel/programming_transfer.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>
#include <optional>
#include <string>

namespace {

constexpr const char* unknownNewPanelText = "Impossibile trasferire dati su questo tipo di centrale"; // fixed

constexpr unsigned boardSwitchWaitMs = 30000;

constexpr int model702 = 0;
constexpr int model703 = 1;
constexpr int model704 = 2;
constexpr int model701 = 3;

// The identity registers read in one go: the release at 0..2, the model code at 5..9.
constexpr std::uint16_t identityLength = 16;

struct PanelIdentity {
    std::string release;
    std::string modelCode;
};

class ModelConversion {
  public:
    ModelConversion(ProgressSink& sink, ProcedureContext& context)
        : sink_(sink), context_(context), link_(panelLink()), state_(programmingState()) {}

    int run();

  private:
    std::optional<PanelIdentity> checkPanel(bool newPanel);
    void refuseUnknownModel(bool newPanel);
    bool readSource();
    bool changePanel();
    bool readNewPanel(int model);
    bool convertInto(int newModel);
    // The image passed as into is also the base of the result: convertModel() receives it, and
    // what it returns replaces it. sourceModel names the model whose layout from holds at this
    // step, while origin stays the model first read; from 701 to 703 the second step passes 702
    // and 701.
    void step(ProgrammingImage& into, const ProgrammingImage& from, int sourceModel, int origin) {
        into = convertModel(from, into, sourceModel, origin);
    }
    void box(int message, int caption) {
        sink_.ask(MessageCatalogue::text(message), MessageCatalogue::text(caption), AskButtons::Ok);
    }
    // Closes the link after the message and yields 1, so a caller can return the result directly
    // and has nothing left to close.
    int fail(int message, int caption) {
        box(message, caption);
        return end(1);
    }
    int failPlain(int message) {
        sink_.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok);
        return end(1);
    }
    int end(int result) {
        link_.close();
        return result;
    }

    ProgressSink& sink_;
    ProcedureContext& context_;
    PanelLink& link_;
    ProgrammingState& state_;
    // Stays -1 until the source data have been read; convertInto() then chooses its chain of steps
    // by it.
    int sourceModel_ = -1;
};

// The status test cannot identify a panel of an unknown model: it is told as
// the unknown model it is, not as a lost connection.
void ModelConversion::refuseUnknownModel(bool newPanel) {
    if (!newPanel) {
        fail(Msg::noDataFromThisPanelType, Msg::warningCaption);
        return;
    }
    sink_.ask(unknownNewPanelText, MessageCatalogue::text(Msg::warningCaption), AskButtons::Ok);
    end(1);
}

// Release 5.1 and a panel neither in programming mode nor armed.
std::optional<PanelIdentity> ModelConversion::checkPanel(bool newPanel) {
    std::array<std::uint8_t, identityLength> identity{};
    if (link_.readBlock(identity.data(), PanelRegister::release, identity.size(), registerBank, 0) != 0) {
        failPlain(Msg::deviceDisconnected);
        return std::nullopt;
    }
    PanelIdentity panel{std::string(identity.begin(), identity.begin() + 3),
                        std::string(identity.begin() + 5, identity.begin() + 10)};
    // Tested before the model code, so an unknown model at another release is told about its
    // release.
    if (panel.release != "5.1") {
        fail(Msg::panelReleaseNot51x, Msg::errorCaption);
        return std::nullopt;
    }
    PanelInfo info(link_);
    const std::array<std::pair<int, int>, 2> tests{
        {{StatusTest::programmingMode, Msg::panelInProgrammingMode},
         {StatusTest::partitionArmed, Msg::partitionsArmed}}};
    for (const auto& [test, refusal] : tests) {
        // 0 lets the panel pass and 1 means the tested condition holds. Other values are reported
        // as a lost connection, except 2 together with a model code that modelIndexOf() does not
        // find.
        const int status = info.status(test);
        if (status == 2 && !modelIndexOf(panel.modelCode)) {
            refuseUnknownModel(newPanel);
            return std::nullopt;
        }
        if (status != 0) {
            failPlain(status == 1 ? refusal : Msg::deviceDisconnected);
            return std::nullopt;
        }
    }
    return panel;
}

bool ModelConversion::readSource() {
    if (readProgramming(sink_, link_, currentPanelLayout(), DataRelease::R51, state_.source,
                        state_.counter) != 0) {
        failPlain(Msg::readingError);
        return false;
    }
    return true;
}

// The user swaps the panels. A newer network board is unlocked for one panel
// only: it is closed before and logged into again after.
bool ModelConversion::changePanel() {
    // Taken before the link is closed, because it decides both halves of the swap. Without an
    // unlocked board the link stays open and the next checkPanel() goes on using it.
    const bool boardUnlocked = lanLink().unlocked();
    if (boardUnlocked)
        link_.close();
    box(Msg::connectNewPanel, Msg::warningCaption);
    if (!boardUnlocked)
        return true;
    lanLink().forgetUnlock();
    sink_.log(MessageCatalogue::text(Msg::waitLongProcessLine));
    sleepMs(boardSwitchWaitMs);
    if (link_.open(context_.portNumber) != 0) {
        sink_.ask(openFailureMessage(link_), messageCaption, AskButtons::Ok);
        return false;
    }
    return true;
}

bool ModelConversion::readNewPanel(int model) {
    // Replaces the shared layout, so the source panel must have been read completely before this
    // call.
    matchPanelLayout(model);
    if (readProgramming(sink_, link_, currentPanelLayout(), DataRelease::R51, state_.target,
                        state_.counter) != 0) {
        failPlain(Msg::readingError);
        return false;
    }
    return true;
}

void clear(ProgrammingImage& image) {
    image = emptyProgrammingImage();
}

// The steps up from the source model to the new one; the new panel's own data
// are read into the target just before the last step, so what no step moves
// keeps the new panel's values.
bool ModelConversion::convertInto(int newModel) {
    ProgrammingImage& s = state_.source;
    ProgrammingImage& t = state_.target;
    const int from = sourceModel_;
    // The pairs are spelled out because the index order is not the size order: 701, the smallest
    // model, has index 3.
    if (newModel == model702 && from == model701) {
        if (!readNewPanel(model702))
            return false;
        step(t, s, model701, model701);
    } else if (newModel == model703 && from == model701) {
        // The intermediate 702 image goes to scratch, which leaves the target free to take the new
        // panel's own data before the last step.
        step(state_.scratch, s, model701, model701);
        if (!readNewPanel(model703))
            return false;
        step(t, state_.scratch, model702, model701);
    } else if (newModel == model703 && from == model702) {
        if (!readNewPanel(model703))
            return false;
        step(t, s, model702, model702);
    } else if (newModel == model704 && from == model701) {
        step(t, s, model701, model701);
        // The 702 image just made becomes the source of the next step. The target is then emptied,
        // so that step starts from a blank image and not from data laid out for a 702.
        s = t;
        clear(t);
        step(t, s, model702, model701);
        s = t;
        clear(t);
        if (!readNewPanel(model704))
            return false;
        step(t, s, model703, model701);
    } else if (newModel == model704 && from == model702) {
        step(t, s, model702, model702);
        s = t;
        clear(t);
        if (!readNewPanel(model704))
            return false;
        step(t, s, model703, model702);
    } else if (newModel == model704 && from == model703) {
        if (!readNewPanel(model704))
            return false;
        step(t, s, model703, model703);
    } else {
        // Reached when the new panel is the same model or a smaller one, for example 703 to 703 or
        // 703 to 702.
        fail(Msg::unableToExecuteOperation, Msg::warningCaption);
        return false;
    }
    return true;
}

int ModelConversion::run() {
    link_.setProgressSink(&sink_);
    if (link_.open(context_.portNumber) != 0) {
        sink_.ask(openFailureMessage(link_), messageCaption, AskButtons::Ok);
        return 1;
    }
    sink_.clearLog();
    link_.set128ByteFrames(false);

    const std::optional<PanelIdentity> first = checkPanel(false);
    if (!first)
        return 1;
    // The images live in the shared programming state, not in this object, so data of an earlier
    // run would otherwise still be in them.
    clear(state_.source);
    clear(state_.target);
    clear(state_.scratch);
    const std::optional<int> model = modelIndexOf(first->modelCode);
    // A 704 is the end of the chain and has no larger model to go to, so it is refused here,
    // before its data are read.
    if (!model || *model == model704)
        return fail(Msg::noDataFromThisPanelType, Msg::warningCaption);
    sink_.log(MessageCatalogue::text(panelModel(*model)->foundMessage));
    matchPanelLayout(*model);
    if (!readSource())
        return 1;
    sourceModel_ = *model;

    // Unlike checkPanel() and readSource(), changePanel() reports its failure without closing the
    // link, hence end(1) here and a bare 1 after the others.
    if (!changePanel())
        return end(1);
    const std::optional<PanelIdentity> second = checkPanel(true);
    if (!second)
        return 1;
    const std::optional<int> newModel = modelIndexOf(second->modelCode);
    // Catches an unknown model whose status tests both gave 0, since checkPanel() refuses one only
    // on status 2.
    if (!newModel) {
        refuseUnknownModel(true);
        return 1;
    }
    if (!convertInto(*newModel))
        return 1;

    // Builds the new model's layout again with its full counts, so the write does not depend on
    // what became of the counts since readNewPanel().
    matchPanelLayout(*newModel);
    if (writeProgrammingImage(sink_, link_, currentPanelLayout(), state_.target, state_.counter) != 0)
        return failPlain(Msg::writingError);
    link_.sendCommand(PanelRegister::modelCode);
    sink_.log(MessageCatalogue::text(Msg::updateCompletedLine));
    return end(0);
}

} // namespace

int ConvertPanelModels(ProgressSink& sink, ProcedureContext& context) {
    return ModelConversion(sink, context).run();
}
