/*
 * Lifts programming data one model upward by replaying a table of moves from the source image into
 * a copy of the target image. nextModelUp picks the step and convertModel describes both sides to
 * applyMove through their layouts. A longer way, such as 701 to 704, takes one call per step.
 */
#include "panel/model_steps.h"

#include "panel/conversion_transforms.h"

namespace {

constexpr int model702 = 0;
constexpr int model703 = 1;
constexpr int model704 = 2;
constexpr int model701 = 3;

ObjectNumbering objectsOf(const PanelLayout& layout) {
    return {layout.counts.firstBlock, layout.counts.objects};
}

} // namespace

int nextModelUp(int sourceModel) {
    switch (sourceModel) {
    case model701:
        return model702;
    case model702:
        return model703;
    case model703:
        return model704;
    default:
        return -1;
    }
}

ProgrammingImage convertModel(const ProgrammingImage& source, const ProgrammingImage& target, int sourceModel,
                              int originModel) {
    const int targetModel = nextModelUp(sourceModel);
    std::optional<PanelLayout> sourceLayout = buildPanelLayout(sourceModel);
    const std::optional<PanelLayout> targetLayout = buildPanelLayout(targetModel);
    const std::optional<PanelLayout> originLayout = buildPanelLayout(originModel);
    // For a 704 nextModelUp gives -1, which buildPanelLayout refuses, so the missing step ends
    // here just like an image of the wrong size.
    if (!sourceLayout || !targetLayout || !originLayout || source.size() != programmingImageSize ||
        target.size() != programmingImageSize)
        return target;

    // Data that came up from a smaller model keep that model's numbers of codes, keys and records.
    const ObjectNumbering sourceObjects = objectsOf(*sourceLayout);
    // recordsPerGroup and the object numbering are taken from the source model before its counts
    // are overwritten, because they describe how the source image is laid out.
    const std::uint32_t recordsPerGroup = sourceLayout->counts.recordsPerGroup;
    sourceLayout->counts = originLayout->counts;
    sourceLayout->counts.recordsPerGroup = recordsPerGroup;

    ProgrammingImage converted = target;
    const StepSides sides{*sourceLayout,    DataRelease::R51, *targetLayout,
                          DataRelease::R51, sourceObjects,    objectsOf(*targetLayout)};
    for (const Move& move : modelStepMoves())
        applyMove(move, sides, source, converted);
    return converted;
}
