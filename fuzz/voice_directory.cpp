// The voice board's directory entries and messages as the update reads them
// from the board, and the conversions that move them into the 5.00 layout.
// Input: the board's release (old layout, 2.0, 3.0), then everything the
// board answers through the panel.
#include "devices/voice_conversion.h"
#include "devices/voice_run.h"
#include "devices/voice_tables.h"
#include "images/catalogue.h"
#include "support/fuzz_support.h"

#include <algorithm>
#include <cstring>

namespace {

// The images stay from one input to the next: only their directories steer
// the conversions, and those start empty each time. The reference set is the
// program's own.
std::unique_ptr<VoiceImages> sharedImages() {
    static VoiceImages* kept = [] {
        auto* images = new VoiceImages;
        const std::uint32_t length = std::min(VoiceReferenceSet.size(), VoiceMemory::markerAddress);
        std::memcpy(images->reference.data(), VoiceReferenceSet.data(), length);
        return images;
    }();
    for (VoiceImage* image : {&kept->source, &kept->destination, &kept->work})
        std::memset(image->data(), 0, VoiceMemory::directorySize);
    return std::unique_ptr<VoiceImages>(kept);
}

// Stands for the program's whole-image copies: the directory is what steers the next step.
void copyDirectory(VoiceImage& to, const VoiceImage& from) {
    std::memcpy(to.data(), from.data(), VoiceMemory::directorySize);
}

// The update's steps from the board's release to 5.00.
void convert(VoiceRun& run, int release) {
    VoiceImages& images = *run.images;
    const VoiceLog log = run.logger();
    copyDirectory(images.destination, images.reference);
    if (release == 0) {
        if (readVoiceMessages(run, oldNumbersOf(VoiceMaps::oldLayout())) != VoiceOutcome::Done)
            return;
        convertFromOldLayout(images.source, images.reference, images.work, images.destination, run.flags,
                             log);
        copyDirectory(images.source, images.destination);
        applyRelease300Step(images.destination, images.source, images.reference, run.flags, log);
        copyDirectory(images.source, images.destination);
        applyRelease400Step(images.destination, images.source, images.reference, run.flags, log);
    } else if (release == 1) {
        if (readVoiceMessages(run, oldNumbersOf(VoiceMaps::release300())) != VoiceOutcome::Done)
            return;
        applyRelease300Step(images.destination, images.source, images.reference, run.flags, log);
        copyDirectory(images.source, images.destination);
        copyDirectory(images.destination, images.reference);
        applyRelease400Step(images.destination, images.source, images.reference, run.flags, log);
    } else {
        if (readVoiceMessages(run, oldNumbersOf(VoiceMaps::release400())) != VoiceOutcome::Done)
            return;
        applyRelease400Step(images.destination, images.source, images.reference, run.flags, log);
    }
    applyRelease500Step(images.destination, images.reference, run.flags, log);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    FuzzedPanel panel({data + 1, size - 1});
    FuzzSink sink(0);
    ProcedureContext context;
    VoiceRun run{sink, context, panel.link(), sharedImages(), {}};
    convert(run, data[0] % 3);
    (void)run.images.release(); // kept for the next input
    return 0;
}
