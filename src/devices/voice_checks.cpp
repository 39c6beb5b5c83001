/*
 * Decides whether a voice update may go ahead and sets up the reference image for it.
 * checkPanelAndBoard runs the panel state tests, then the board and model tests, then
 * loadReference; the first failure shows a box and returns false. The order counts:
 * voiceUpdateRunning is set between the state tests and the rest, and the reference is loaded
 * after all of them have passed.
 */
#include "devices/voice_run.h"
#include "images/catalogue.h"
#include "panel/panel_info.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

bool panelMayBeTouched(VoiceRun& run) {
    PanelInfo info(run.link);
    const std::array<std::pair<int, int>, 2> tests{
        {{StatusTest::programmingMode, Msg::panelInProgrammingMode},
         {StatusTest::partitionArmed, Msg::partitionsArmed}}};
    for (const auto& [test, refusal] : tests) {
        const int status = info.status(test);
        // 0 lets the loop go on, 1 brings the refusal paired with the test, and other values count
        // as a lost connection.
        if (status != 0) {
            run.box(status == 1 ? refusal : Msg::deviceDisconnected);
            return false;
        }
    }
    return true;
}

bool voiceBoardPresent(VoiceRun& run) {
    // Here 1 is the good answer, unlike in panelMayBeTouched, where 0 is.
    const int present = PanelInfo(run.link).status(StatusTest::byte1Bit7Clear);
    if (present == 1)
        return true;
    run.box(present == 0 ? Msg::noVoiceBoardFound : Msg::deviceDisconnected);
    return false;
}

bool logPanelModel(VoiceRun& run) {
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    if (run.link.readBlock(code.data(), PanelRegister::modelCode, code.size(), 0, 0) != 0) {
        run.box(Msg::voiceBoardCommunicationError);
        return false;
    }
    const auto model =
        modelIndexOf(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
    if (!model) {
        run.box(Msg::wrongPanelType);
        return false;
    }
    run.log(panelModel(*model)->foundMessage);
    return true;
}

void loadReference(VoiceRun& run) {
    // Its first 0x41FFF0 bytes; the marker's place stays zero.
    VoiceImage& reference = run.images->reference;
    // The smaller of the two sizes keeps both the read and the write in bounds. A set of 0x400000
    // bytes would be copied whole and the rest up to VoiceMemory::size zeroed, so no earlier
    // content stays behind.
    const std::uint32_t length = std::min(VoiceReferenceSet.size(), VoiceMemory::markerAddress);
    std::memcpy(reference.data(), VoiceReferenceSet.data(), length);
    std::memset(reference.data() + length, 0, VoiceMemory::size - length);
    run.sink.log(MessageCatalogue::format(Msg::phase, "1\n"));
}

} // namespace

bool checkPanelAndBoard(VoiceRun& run) {
    if (!panelMayBeTouched(run))
        return false;
    // The voice button offers to stop from here on.
    run.context.voiceUpdateRunning = true;
    // A false return from here on leaves voiceUpdateRunning set, unlike one from the test above.
    if (!voiceBoardPresent(run) || !logPanelModel(run))
        return false;
    loadReference(run);
    return true;
}
