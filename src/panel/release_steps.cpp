/*
 * Converts an image one release at a time by applying that step's list of moves from the old
 * addresses to the new ones in a fresh image. The separate 2.x fix keeps the layout and adjusts
 * one table within a copy. Neither changes its input, so callers chain them by passing each result
 * on.
 */
#include "panel/release_steps.h"

#include "panel/conversion_transforms.h"

namespace {

struct StepReleases {
    DataRelease older;
    DataRelease newer;
};

StepReleases releasesOf(ReleaseStep step) {
    switch (step) {
    case ReleaseStep::From10To20:
        return {DataRelease::R10, DataRelease::R2x};
    case ReleaseStep::From2xTo30:
        return {DataRelease::R2x, DataRelease::R30};
    case ReleaseStep::From30To40:
        return {DataRelease::R30, DataRelease::R40};
    case ReleaseStep::From40To50:
        return {DataRelease::R40, DataRelease::R50};
    case ReleaseStep::From50To51:
        // Leaves the switch for the return below, which also gives the function a result on every
        // path.
        break;
    }
    return {DataRelease::R50, DataRelease::R51};
}

} // namespace

ProgrammingImage convertReleaseStep(ReleaseStep step, const ProgrammingImage& source,
                                    const PanelLayout& layout) {
    ProgrammingImage target = emptyProgrammingImage();
    if (source.size() != programmingImageSize)
        return target;
    const StepReleases releases = releasesOf(step);
    // Both sides use the same model layout; only the release differs.
    const StepSides sides{layout, releases.older, layout, releases.newer};
    for (const Move& move : releaseStepMoves(step))
        applyMove(move, sides, source, target);
    return target;
}

ProgrammingImage fixRelease2x(const ProgrammingImage& image, const PanelLayout& layout) {
    ProgrammingImage fixed = image;
    const std::optional<Region> table = layout.structure(Structure::Table8, DataRelease::R2x);
    if (!table || !holdsRange(fixed, table->address, table->length))
        return fixed;
    // Only whole records are visited: a length of 20 would cover offsets 0 and 8 and leave the
    // last four bytes alone.
    for (std::uint32_t record = 0; record + 8 <= table->length; record += 8) {
        std::uint8_t& byte2 = fixed[table->address + record + 2];
        // Values 0 and 1 stay, 2 becomes 3 and 3 becomes 4. Applying the fix twice would shift
        // them twice, so it must run once per image.
        if (byte2 >= 2)
            ++byte2;
    }
    return fixed;
}
