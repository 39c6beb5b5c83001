/*
 * Writes the panel's wording over the open link in three passes: the two language sets, the object
 * names and the event names. Each pass logs its phase, keeps the gauge and the event pump going,
 * and on a failed write ends the run through the stop helper. Later passes then do not start. The
 * run's model must be set beforehand, because the addresses come from it.
 */
#include "images/brand_table.h"
#include "link/panel_link.h"
#include "panel/panel_update_run.h"
#include "text/message_ids.h"
#include "text/panel_texts.h"
#include "text/panel_texts_names.h"

#include <string_view>

namespace {

constexpr std::uint8_t panelMemoryBank = 255;
constexpr std::size_t nameLength = 16;
constexpr std::uint32_t eventNamePairStride = 32;

// Sends exactly the characters of the view, with no terminator or padding, so a text shorter than
// its slot leaves the rest of that slot as it was.
bool writeText(PanelUpdateRun& run, std::string_view text, std::uint32_t address) {
    return run.link.writeBlock(reinterpret_cast<const std::uint8_t*>(text.data()), address,
                               static_cast<std::uint32_t>(text.size()), panelMemoryBank, 0) == 0;
}

// One language: the bank register selects it, then the admitted texts back to back.
bool writeLanguage(PanelUpdateRun& run, PanelLanguage language) {
    const std::uint8_t selector = static_cast<std::uint8_t>(language);
    // Must come before the texts: both languages start at the same languageArea address, and only
    // this selector tells them apart. A failure is just returned here; writeLanguages stops the
    // run.
    if (run.link.writeBlock(&selector, run.model->languageBank, 1, 0, 0) != 0)
        return false;
    run.sink.setRange(static_cast<int>(panelTextCount));
    std::uint32_t address = run.model->languageArea;
    for (std::size_t entry = 0; entry < panelTextCount; ++entry) {
        run.sink.setGauge(static_cast<int>(entry));
        run.sink.pumpEvents();
        // A text that is not admitted leaves no gap, since the address moves on only after a
        // write.
        if (!PanelTexts::isAdmitted(entry))
            continue;
        const std::string_view text = k_str_orvi[entry].text(language);
        if (!writeText(run, text, address))
            return false;
        address += static_cast<std::uint32_t>(text.size());
    }
    return true;
}

// Step 23. The 703 has its second language in the flashed image already.
bool writeLanguages(PanelUpdateRun& run) {
    run.logPhase(5);
    if (!writeLanguage(run, PanelLanguage::Italian))
        return run.stop(Msg::languageProgrammingError);
    run.logPhase(6);
    if (run.model->modelIndex != PanelModelIndex::model703 && !writeLanguage(run, PanelLanguage::English))
        return run.stop(Msg::languageProgrammingError);
    return true;
}

// Step 24.
bool writeObjectNames(PanelUpdateRun& run) {
    run.logPhase(7);
    // The gauge ends at the last index, so it is full when the last name is being written.
    run.sink.showGauge(static_cast<int>(ObjectNameTable.size() - 1));
    for (std::size_t j = 0; j < ObjectNameTable.size(); ++j) {
        run.sink.setGauge(static_cast<int>(j));
        run.sink.pumpEvents();
        // Slots are 16 bytes apart: name 3 starts 48 bytes into the area. Longer names are cut so
        // they cannot run into the next slot.
        const auto address = static_cast<std::uint32_t>(run.model->objectNameArea + nameLength * j);
        if (!writeText(run, ObjectNameTable[j].substr(0, nameLength), address))
            return run.stop(Msg::defaultStringsProgrammingError);
    }
    return true;
}

// Step 25: each Italian name followed by its English name.
bool writeEventNames(PanelUpdateRun& run) {
    run.logPhase(8);
    run.sink.showGauge(static_cast<int>(EventNameTable.size() - 1));
    for (std::size_t j = 0; j < EventNameTable.size(); ++j) {
        run.sink.setGauge(static_cast<int>(j));
        run.sink.pumpEvents();
        // A pair takes 32 bytes: for j = 2 the Italian name goes to offset 64 and the English one
        // to offset 80.
        const auto address = static_cast<std::uint32_t>(run.model->eventNameArea + eventNamePairStride * j);
        if (!writeText(run, EventNameTable[j].italian.substr(0, nameLength), address) ||
            !writeText(run, EventNameTable[j].english.substr(0, nameLength), address + nameLength))
            return run.stop(Msg::defaultStringsProgrammingError);
    }
    return true;
}

} // namespace

// Steps 23 to 25.
bool writePanelTexts(PanelUpdateRun& run) {
    return writeLanguages(run) && writeObjectNames(run) && writeEventNames(run);
}
