/*
 * Carries programming data to release 5.1 by choosing a chain of release steps from the release
 * text and running an image through it. One entry point reads the image from the panel and keeps
 * the result in the shared state; another converts an image passed in and touches neither link nor
 * state. Writing sends the kept target with the kept counter, so a successful convertToRelease51
 * has to come first.
 */
#include "panel/programming_data.h"

#include "app/progress_sink.h"
#include "link/panel_link.h"
#include "panel/programming_state.h"
#include "panel/programming_transfer.h"
#include "panel/release_steps.h"

#include <vector>

namespace {

constexpr const char* unknownReleaseText =
    "Release \"%s\" is not a panel release this program knows: its programming data cannot be converted. "
    "Nothing has been read or written.\n";
constexpr const char* noLayoutText =
    "This panel model has no programming-data layout at release %s: its data cannot be converted. "
    "Nothing has been read or written.\n";

// The text must contain the placeholder: if find returned npos, replace would throw. Only the
// first placeholder is filled in.
std::string withRelease(const char* text, const std::string& release) {
    std::string line = text;
    line.replace(line.find("%s"), 2, release);
    return line;
}

// How a panel's data come up to release 5.0: the layout read and the steps after it.
struct Migration {
    DataRelease layout;
    bool fix2xAfterRead;      // "2.0": the 8-byte table of the data read
    bool fix2xAfterFirstStep; // "1.0": the 8-byte table of the first step's result
    std::vector<ReleaseStep> steps;
};

// The text is compared exactly, so "2.10" or "5.1" gives none. Releases 2.0 and 2.1 share a layout
// and steps and differ only in the table fix. The final step to 5.1 is in no list, because
// migrated always adds it.
std::optional<Migration> migrationFrom(const std::string& release) {
    using RS = ReleaseStep;
    if (release == "1.0")
        return Migration{
            DataRelease::R10, false, true, {RS::From10To20, RS::From2xTo30, RS::From30To40, RS::From40To50}};
    if (release == "2.0")
        return Migration{DataRelease::R2x, true, false, {RS::From2xTo30, RS::From30To40, RS::From40To50}};
    if (release == "2.1")
        return Migration{DataRelease::R2x, false, false, {RS::From2xTo30, RS::From30To40, RS::From40To50}};
    if (release == "3.0")
        return Migration{DataRelease::R30, false, false, {RS::From30To40, RS::From40To50}};
    if (release == "4.0")
        return Migration{DataRelease::R40, false, false, {RS::From40To50}};
    if (release == "5.0")
        return Migration{DataRelease::R50, false, false, {}};
    return std::nullopt;
}

// An image read in the migration's layout, brought up to release 5.1.
ProgrammingImage migrated(ProgrammingImage image, const PanelLayout& layout, const Migration& migration) {
    // The fix finds its table by 2.x addresses, so it must run while the image is in the 2.x
    // layout: right after the read for 2.0, and after the first step for 1.0.
    if (migration.fix2xAfterRead)
        image = fixRelease2x(image, layout);
    bool firstStep = true;
    for (ReleaseStep step : migration.steps) {
        image = convertReleaseStep(step, image, layout);
        if (firstStep && migration.fix2xAfterFirstStep)
            image = fixRelease2x(image, layout);
        firstStep = false;
    }
    // Release 5.0 has no listed steps and gets only this one; release 1.0 reaches it after four
    // steps.
    return convertReleaseStep(ReleaseStep::From50To51, image, layout);
}

} // namespace

ProgrammingState& programmingState() {
    // Created on first use and shared by all callers, which is how the converted image and counter
    // last until the write.
    static ProgrammingState state;
    return state;
}

int convertToRelease51(ProgressSink& sink, int modelIndex, const std::string& release) {
    const std::optional<Migration> migration = migrationFrom(release);
    if (!migration) {
        sink.log(withRelease(unknownReleaseText, release));
        return 1;
    }
    const std::optional<PanelLayout> layout = buildPanelLayout(modelIndex);
    if (!layout)
        return 1;
    // The release and layout checks come before the link is used, so the logged promise that
    // nothing was read or written holds.
    if (!layout->hasRelease(migration->layout)) {
        sink.log(withRelease(noLayoutText, release));
        return 1;
    }

    ProgrammingState& state = programmingState();
    PanelLink& link = panelLink();
    link.setProgressSink(&sink);
    // Both images are cleared first, so a failed read leaves a zero target and not the result of
    // an earlier run.
    state.source = emptyProgrammingImage();
    state.target = emptyProgrammingImage();
    if (readProgramming(sink, link, *layout, migration->layout, state.source, state.counter) != 0)
        return 1;
    state.target = migrated(state.source, *layout, *migration);
    return 0;
}

std::optional<ProgrammingImage> convertedToRelease51(int modelIndex, const std::string& release,
                                                     const ProgrammingImage& image) {
    const std::optional<Migration> migration = migrationFrom(release);
    const std::optional<PanelLayout> layout = buildPanelLayout(modelIndex);
    // The size is checked here because convertReleaseStep answers a wrong-sized image with zeros,
    // which would otherwise pass for a converted result.
    if (!migration || !layout || !layout->hasRelease(migration->layout) ||
        image.size() != programmingImageSize)
        return std::nullopt;
    return migrated(image, *layout, *migration);
}

int writeProgramming(ProgressSink& sink, int modelIndex) {
    const std::optional<PanelLayout> layout = buildPanelLayout(modelIndex);
    if (!layout)
        return 1;
    ProgrammingState& state = programmingState();
    PanelLink& link = panelLink();
    link.setProgressSink(&sink);
    // Target and counter are passed by reference and change: the image gets its 5.1 marker, and a
    // successful write raises the counter.
    return writeProgrammingImage(sink, link, *layout, state.target, state.counter);
}

int userCodeOptionsLength(int modelIndex) {
    const std::optional<PanelLayout> layout = buildPanelLayout(modelIndex);
    return layout ? static_cast<int>(layout->counts.optionsLength) : 0;
}
