// The panel's programming data as the firmware update has read them in the
// layout of the panel's release, converted step by step to release 5.1, and
// the model step of the model conversion. Input: model, release and origin,
// then the image's bytes, repeated over the whole image. The reading itself
// goes through the frame targets.
#include "panel/model_steps.h"
#include "panel/programming_data.h"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::array<const char*, 7> releases{"1.0", "2.0", "2.1", "3.0", "4.0", "5.0", "5.1"};
    if (size < 3)
        return 0;
    static ProgrammingImage image = emptyProgrammingImage();
    const std::size_t pattern = size - 2;
    for (std::size_t at = 0; at < image.size(); at += pattern)
        std::copy_n(data + 2, std::min(pattern, image.size() - at),
                    image.begin() + static_cast<std::ptrdiff_t>(at));
    const int model = data[0] % 4;
    const std::optional<ProgrammingImage> converted =
        convertedToRelease51(model, releases[data[1] % releases.size()], image);
    if (converted)
        convertModel(*converted, *converted, model, data[0] / 4 % 4);
    return 0;
}
