// The steps that convert the panel's programming data as the firmware update
// has read them: the release steps up to 5.1, the release-2.x fix and the
// model step. Each step is a function of an image, so one step per input
// (one image allocation instead of a chain's eight keeps the target fast).
// Input: model and origin, step, then the image's bytes, repeated over the
// whole image. The reading itself goes through the frame targets.
#include "panel/model_steps.h"
#include "panel/release_steps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace {

// Spreads the pattern over the whole image by doubling what is already there.
void fillImage(ProgrammingImage& image, std::span<const std::uint8_t> pattern) {
    std::size_t filled = std::min(pattern.size(), image.size());
    std::memcpy(image.data(), pattern.data(), filled);
    while (filled < image.size()) {
        const std::size_t more = std::min(filled, image.size() - filled);
        std::memcpy(image.data() + filled, image.data(), more);
        filled += more;
    }
}

const std::optional<PanelLayout>& layoutOf(int model) {
    static const std::array<std::optional<PanelLayout>, 4> layouts{buildPanelLayout(0), buildPanelLayout(1),
                                                                   buildPanelLayout(2), buildPanelLayout(3)};
    return layouts[static_cast<std::size_t>(model)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::array<ReleaseStep, 5> releaseSteps{ReleaseStep::From10To20, ReleaseStep::From2xTo30,
                                                         ReleaseStep::From30To40, ReleaseStep::From40To50,
                                                         ReleaseStep::From50To51};
    if (size < 3)
        return 0;
    static ProgrammingImage image = emptyProgrammingImage();
    fillImage(image, {data + 2, size - 2});
    const int model = data[0] % 4;
    const std::optional<PanelLayout>& layout = layoutOf(model);
    const std::size_t step = data[1] % (releaseSteps.size() + 2);
    if (step < releaseSteps.size()) {
        if (layout)
            convertReleaseStep(releaseSteps[step], image, *layout);
    } else if (step == releaseSteps.size()) {
        if (layout)
            fixRelease2x(image, *layout);
    } else {
        convertModel(image, image, model, data[0] / 4 % 4);
    }
    return 0;
}
