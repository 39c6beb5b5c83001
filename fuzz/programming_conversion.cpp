// The panel's programming data as the firmware update reads them in the
// layout of the panel's release, converted step by step to release 5.1, and
// the model step of the model conversion. Input: model, release and origin,
// then the panel's answers, repeated as often as the reads ask.
#include "panel/model_steps.h"
#include "panel/programming_data.h"
#include "panel/programming_state.h"
#include "support/fuzz_support.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::array<const char*, 7> releases{"1.0", "2.0", "2.1", "3.0", "4.0", "5.0", "5.1"};
    if (size < 3)
        return 0;
    FuzzedPanel panel({data + 2, size - 2}, ReplyBytes::Repeat::Yes);
    FuzzSink sink;
    const int model = data[0] % 4;
    if (convertToRelease51(sink, model, releases[data[1] % releases.size()]) != 0)
        return 0;
    const ProgrammingImage& converted = programmingState().target;
    convertModel(converted, converted, model, data[0] / 4 % 4);
    return 0;
}
