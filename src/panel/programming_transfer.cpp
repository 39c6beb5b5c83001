/*
 * Copies regions between panel memory and an image in which offset and panel address are the same.
 * An ordered list of steps is built from the layout, and a shared loop logs the phases, checks
 * bounds and calls the read or write for each region, stopping at the first failure. The counter
 * is handled after the regions in both directions, so it is touched only once they have all gone
 * through.
 */
#include "panel/programming_transfer.h"

#include "app/progress_sink.h"
#include "link/frame_codec.h"
#include "link/panel_link.h"
#include "link/support_trace.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t counterLength = 4;
constexpr std::uint32_t counterRaise = 50;

// One region of a transfer, and whether a new phase starts with it.
struct Step {
    Region region;
    bool startsPhase;
};

// Regions absent from this release are dropped before phases are counted, so the logged total
// matches what is read. With all 13 present there are 9 phases, because word2, records9, block36
// and field1 join the phase already running.
std::vector<Step> readingOrder(const ReleaseRegions& r) {
    const std::vector<Step> all = {
        {r.main, true},      {r.area2, true},      {r.codes, true},   {r.range, true},  {r.keys, true},
        {r.iconTable, true}, {r.records195, true}, {r.word1, true},   {r.word2, false}, {r.records4, true},
        {r.records9, false}, {r.block36, false},   {r.field1, false},
    };
    std::vector<Step> present;
    for (const Step& step : all)
        if (step.region.present())
            present.push_back(step);
    return present;
}

// Fewer regions than are read: codes, keys, block36 and field1 are not sent from here. The nine
// steps make seven phases.
std::vector<Step> writingOrder(const ReleaseRegions& r) {
    return {{r.main, true},  {r.area2, true},  {r.range, true},    {r.iconTable, true}, {r.records195, true},
            {r.word1, true}, {r.word2, false}, {r.records4, true}, {r.records9, false}};
}

// The installation's user codes and keys: kept off the support trace.
bool holdsSecrets(const ReleaseRegions& r, const Region& region) {
    return (r.codes.present() && region.address == r.codes.address) ||
           (r.keys.present() && region.address == r.keys.address);
}

int phaseCount(const std::vector<Step>& steps) {
    int count = 0;
    for (const Step& step : steps)
        count += step.startsPhase ? 1 : 0;
    return count;
}

void logPhase(ProgressSink& sink, int phase, int phases) {
    sink.log(
        MessageCatalogue::format(Msg::phase, std::to_string(phase) + "/" + std::to_string(phases) + "\n"));
}

// Runs `transfer` on every step, logging a phase line where one starts.
template <typename Transfer>
int inPhases(ProgressSink& sink, const std::vector<Step>& steps, const ProgrammingImage& image,
             Transfer transfer) {
    const int phases = phaseCount(steps);
    int phase = 0;
    for (const Step& step : steps) {
        if (step.startsPhase)
            logPhase(sink, ++phase, phases);
        // The callbacks form a pointer into the image from the region's address, so the range must
        // be proved before the call. A failure here or in the transfer leaves the earlier regions
        // already moved.
        if (!holdsRange(image, step.region.address, step.region.length))
            return 1;
        sink.attachGauge();
        if (transfer(step.region) != 0)
            return 1;
    }
    return 0;
}

std::uint32_t fromLittleEndian(const std::array<std::uint8_t, counterLength>& bytes) {
    // The top byte is widened first because, as an int, a value of 0x80 or more shifted by 24
    // would not fit. Bytes 32 01 00 00 in hex give 306.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::array<std::uint8_t, counterLength> toLittleEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The caller's counter is assigned only after a successful read, so a failure leaves it unchanged.
int readCounter(PanelLink& link, std::uint32_t address, std::uint8_t bank, std::uint32_t& counter) {
    std::array<std::uint8_t, counterLength> bytes{};
    if (link.readBlock(bytes.data(), address, counterLength, bank, 0) != 0)
        return 1;
    counter = fromLittleEndian(bytes);
    return 0;
}

int writeCounter(PanelLink& link, std::uint32_t address, std::uint8_t bank, std::uint32_t value) {
    const std::array<std::uint8_t, counterLength> bytes = toLittleEndian(value);
    return link.writeBlock(bytes.data(), address, counterLength, bank, 0) != 0 ? 1 : 0;
}

} // namespace

int readProgramming(ProgressSink& sink, PanelLink& link, const PanelLayout& layout, DataRelease release,
                    ProgrammingImage& image, std::uint32_t& counter) {
    if (!layout.hasRelease(release) || image.size() != programmingImageSize)
        return 1;
    const ReleaseRegions regions = layout.regions(release);
    sink.log(MessageCatalogue::text(Msg::readingDataLine));
    const int read = inPhases(sink, readingOrder(regions), image, [&](const Region& region) {
        // Lives until the lambda returns, so it spans the read of this region; other regions pass
        // a null label.
        const TraceSecret secret(holdsSecrets(regions, region) ? "user codes and keys" : nullptr);
        return link.readBlock(image.data() + region.address, region.address, region.length, panelMemoryBank,
                              0);
    });
    if (read != 0)
        return 1;
    // Without a counter in panel memory, the bank-0 value is the one kept.
    if (!regions.counterBank255)
        return readCounter(link, regions.counterBank0, registerBank, counter);
    // The bank-0 counter is read twice before the one in panel memory, which is the one kept.
    std::uint32_t bank0Counter = 0;
    for (int twice = 0; twice < 2; ++twice)
        if (readCounter(link, regions.counterBank0, registerBank, bank0Counter) != 0)
            return 1;
    return readCounter(link, *regions.counterBank255, panelMemoryBank, counter);
}

int writeProgrammingImage(ProgressSink& sink, PanelLink& link, const PanelLayout& layout,
                          ProgrammingImage& image, std::uint32_t& counter) {
    // Checked up front because the marker is stored by direct index below.
    if (image.size() != programmingImageSize || layout.marker51() >= image.size())
        return 1;
    const ReleaseRegions regions = layout.regions(DataRelease::R51);
    sink.log(MessageCatalogue::text(Msg::writingDataLine));
    // Set before the transfer, so the regions are sent from the marked image. The caller's image
    // keeps the marker even if a write fails.
    image[layout.marker51()] = marker51Value;
    const int written = inPhases(sink, writingOrder(regions), image, [&](const Region& region) {
        return link.writeBlock(image.data() + region.address, region.address, region.length, panelMemoryBank,
                               0);
    });
    if (written != 0 || !regions.counterBank255)
        return 1;
    const std::uint32_t raised = counter + counterRaise;
    // With a kept value of 200, bank 0 receives 200 and then 250, and panel memory receives 250.
    // The order stops at the first failed write.
    if (writeCounter(link, regions.counterBank0, registerBank, counter) != 0 ||
        writeCounter(link, regions.counterBank0, registerBank, raised) != 0 ||
        writeCounter(link, *regions.counterBank255, panelMemoryBank, raised) != 0)
        return 1;
    // Taken over only after all three writes succeed; until then the caller still holds the old
    // value.
    counter = raised;
    return 0;
}
