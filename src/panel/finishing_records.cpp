/*
 * Patches two places in the panel's memory over the link: first one flag in the user code options
 * record, then the dimension bytes at the head of the icon records. Both go to bank 255 at
 * addresses taken from run.model. The first failure ends the sequence, so no icon record is
 * touched when the option could not be set.
 */
#include "link/panel_link.h"
#include "panel/panel_update_run.h"
#include "panel/programming_data.h"
#include "text/message_ids.h"

#include <array>
#include <vector>

namespace {

constexpr std::uint8_t panelMemoryBank = 255;
constexpr std::size_t optionsFlagsByte = 3;
constexpr std::uint8_t optionsFlagToSet = 0x20;
constexpr int iconCount = 50;
constexpr std::uint32_t iconRecordSize = 42;
constexpr std::array<std::uint8_t, 2> iconDimensions{16, 20};

// Step 26, once: the record is the same for every code, so one read-modify-write does it.
bool setUserCodeOption(PanelUpdateRun& run) {
    const int length = userCodeOptionsLength(run.model->modelIndex);
    // A record of three bytes or fewer has no byte 3 to set. The test also keeps a zero or
    // negative length away from the cast to size_t below.
    if (length <= static_cast<int>(optionsFlagsByte))
        return run.stop(Msg::readingError);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
    const std::uint32_t address = run.model->userCodeOptions;
    if (run.link.readBlock(record.data(), address, record.size(), panelMemoryBank, 0) != 0)
        return run.stop(Msg::readingError);
    // OR leaves the record's other bits as they were read: 0x41 becomes 0x61.
    record[optionsFlagsByte] |= optionsFlagToSet;
    if (run.link.writeBlock(record.data(), address, record.size(), panelMemoryBank, 0) != 0)
        return run.stop(Msg::readingError);
    return true;
}

// Step 27: every icon record's dimensions.
bool writeIconHeaders(PanelUpdateRun& run) {
    for (int k = 0; k < iconCount; ++k) {
        // Records lie 42 bytes apart, so record 49 starts at iconTable + 2058. Two bytes are
        // written there; the other 40 keep their contents.
        const std::uint32_t address = run.model->iconTable + iconRecordSize * static_cast<std::uint32_t>(k);
        if (run.link.writeBlock(iconDimensions.data(), address, iconDimensions.size(), panelMemoryBank, 0) !=
            0)
            return run.stop(Msg::iconProgrammingError);
    }
    return true;
}

} // namespace

bool writeFinishingRecords(PanelUpdateRun& run) {
    return setUserCodeOption(run) && writeIconHeaders(run);
}
