/*
 * Describes where each model and release keeps its programming data and fills a scenario's memory
 * list from that description. column() and layoutOf() select the values in kLayouts; regions() and
 * counterPlaces() turn them into addresses and lengths, leaving out what is 0, and
 * addProgrammingData() turns those into memory entries. It appends them in the order pattern,
 * explicit bytes, counter. It reads the model code and release from the scenario, so both must be
 * set before the call.
 */
#include "sim/programming_data.h"

#include "sim/scenario.h"
#include "sim/scenario_json.h"

#include <array>

namespace sim::programming {
namespace {

using namespace scenario_json;

// Column per model: 701, 702, 703, 704.
using Column = std::array<std::uint32_t, 4>;

// The order 701, 702, 703, 704 belongs to the Column tables alone: a 701 is 0 here but 3 from
// layout::modelIndex(), so the two indexes must not be mixed.
std::optional<int> column(std::string_view modelCode) {
    constexpr std::array<std::string_view, 4> codes{"00701", "00702", "00703", "00704"};
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (modelCode == codes[i])
            return static_cast<int>(i);
    return std::nullopt;
}

// Sizes per model: codes, keys, objects, 195-byte records, 9-byte records.
constexpr Column kCodes{30, 30, 50, 100};
constexpr Column kKeys{50, 50, 100, 150};
constexpr Column kObjects{40, 70, 130, 240};
constexpr Column kRecords195{5, 5, 10, 15};
constexpr Column kRecords9{500, 500, 500, 1000};
constexpr std::uint32_t kIconTableBytes = 50 * 42;

// One release's places, with a value per model. A 0 means that the model has no such region, or in
// mainEnd no layout at all. The End fields are exclusive, and as main starts at address 0, mainEnd
// is also its length. kLayouts fills the fields by position, so their order here must match the
// entries.
struct Layout {
    std::string_view release;
    Column mainEnd, area2, area2Bytes, rangeFirst, rangeEnd, icons, records195, word1, records4;
    Column counter0, counter255, codeArea, keyArea;
};

constexpr Column none{0, 0, 0, 0};
constexpr Column kArea2Bytes4{0xCB0, 0xE50, 0x1850, 0x27F0};

constexpr std::array<Layout, 6> kLayouts{{
    {"1.0",
     {0, 0x2125, 0x3CC7, 0x6A5B},
     {0, 0x6A80, 0x6A80, 0x6A80},
     {0, 0xCE0, 0x16E0, 0x25E0},
     {0, 0xCE50, 0xCE50, 0xCE50},
     {0, 0xDA3C, 0xDC44, 0xDE83},
     {0, 0xDF00, 0xDF00, 0xDF00},
     none,
     none,
     none,
     {0, 0x0D1A, 0x0D1A, 0x0D1A},
     none,
     {0, 0x15AC, 0x2812, 0x42F2},
     {0, 0x1F34, 0x3A94, 0x6494}},
    {"2.x",
     {0x1EDD, 0x22BE, 0x3FC9, 0x6EF0},
     {0x2500, 0x2500, 0x4300, 0x7000},
     {0xB40, 0xCE0, 0x16E0, 0x25E0},
     {0x7500, 0x7500, 0x9E00, 0xD900},
     {0x807D, 0x8092, 0xAB8B, 0xE8BB},
     {0x8200, 0x8200, 0xAE00, 0xEB00},
     none,
     none,
     none,
     {0x0D1A, 0x0D1A, 0x0D1A, 0x0D2A},
     none,
     {0x121C, 0x15AC, 0x2810, 0x42F6},
     {0x1CCE, 0x207E, 0x3D08, 0x683A}},
    {"3.0",
     {0x2ABA, 0x30B7, 0x574F, 0x9B1B},
     {0x3740, 0x3740, 0x6100, 0x10000},
     {0xC60, 0xE00, 0x1800, 0x27A0},
     {0x8D00, 0x8D00, 0xC100, 0xB400},
     {0x904B, 0x9060, 0xC659, 0xBB8A},
     {0x9100, 0x9100, 0xC700, 0xBC00},
     {0x3200, 0x3200, 0x5860, 0x9E00},
     {0x9D00, 0x9D00, 0xD000, 0xC600},
     none,
     {0x0D28, 0x0D28, 0x0D28, 0x0D28},
     none,
     none,
     none},
    {"4.0",
     {0x36CD, 0x3D9C, 0x6E52, 0xBE58},
     {0x7920, 0x7920, 0x7920, 0x10000},
     kArea2Bytes4,
     {0xDE20, 0xDE20, 0xDE20, 0xC300},
     {0xE2B9, 0xE2F1, 0xE5B7, 0xCDEF},
     {0xE610, 0xE610, 0xE610, 0xCF00},
     {0x7040, 0x7040, 0x7040, 0x18000},
     {0xEE58, 0xEE58, 0xEE58, 0xD900},
     none,
     {0x0D36, 0x0D2E, 0x0D2E, 0x0D2E},
     {0xE1F8, 0xE20A, 0xE3FC, 0xCB00},
     none,
     none},
    {"5.0",
     {0x37FF, 0x3ECE, 0x6F7F, 0xC098},
     {0x7D00, 0x7D00, 0x7D00, 0x10000},
     kArea2Bytes4,
     {0xDE20, 0xDE20, 0xDB80, 0xCA00},
     {0xE459, 0xE491, 0xE57F, 0xD81F},
     {0xE610, 0xE610, 0xE610, 0xDF00},
     {0x7440, 0x7440, 0x7440, 0x18000},
     {0xEE58, 0xEE58, 0xEE58, 0x19000},
     {0x7000, 0x7000, 0xC000, 0xDA80},
     {0x0D36, 0x0D32, 0x0D32, 0x0D32},
     {0xE313, 0xE325, 0xE31E, 0xD46A},
     none,
     none},
    {"5.1",
     {0x3F3E, 0x460D, 0x76D2, 0xC81D},
     {0x8100, 0x8100, 0x8100, 0x10000},
     kArea2Bytes4,
     {0x5900, 0x5900, 0xCB00, 0xD380},
     {0x60B3, 0x6109, 0xD70A, 0xE549},
     {0xE610, 0xE610, 0xE610, 0xE600},
     {0x7740, 0x7740, 0x7740, 0x18000},
     {0xEE58, 0xEE58, 0xEE58, 0x19000},
     {0x5000, 0x5000, 0xC300, 0xCF00},
     {0x0D36, 0x0D36, 0x0D36, 0x0D36},
     {0x5DF3, 0x5E05, 0xD29E, 0xDDEA},
     none,
     none},
}};

const Layout* layoutOf(std::string_view release) {
    // Both 2.x releases share one entry; any other text has to match an entry exactly, or the
    // result is null.
    const std::string_view key = (release == "2.0" || release == "2.1") ? std::string_view("2.x") : release;
    for (const Layout& layout : kLayouts)
        if (layout.release == key)
            return &layout;
    return nullptr;
}

// Appends four bytes, lowest first, whatever the value: 1234 (0x4D2) becomes D2 04 00 00.
void writeLittleEndian(Scenario& s, int bank, std::uint32_t address, std::uint32_t value) {
    s.memory.push_back(
        {bank, 0, address,
         Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}});
}

} // namespace

std::vector<Region> regions(std::string_view modelCode, std::string_view release) {
    const std::optional<int> m = column(modelCode);
    const Layout* layout = layoutOf(release);
    // A 701 at 1.0 finds its layout entry but a 0 in mainEnd, so it ends here like an unknown
    // model or release.
    if (!m || !layout || layout->mainEnd[*m] == 0)
        return {};
    const int i = *m;
    std::vector<Region> out{
        {"main", 0, layout->mainEnd[i]},
        {"area2", layout->area2[i], layout->area2Bytes[i]},
    };
    // The area holds two 6-byte records more than the model has codes: a 704 at 2.0 gets (100 + 2)
    // * 6 = 612 bytes at 0x42F6.
    if (layout->codeArea[i])
        out.push_back({"codes", layout->codeArea[i], (kCodes[i] + 2) * 6});
    // For a 702 at 5.1 the length is 0x6109 - 0x5900 = 0x809, or 2057 bytes.
    out.push_back({"range", layout->rangeFirst[i], layout->rangeEnd[i] - layout->rangeFirst[i]});
    if (layout->keyArea[i])
        out.push_back({"keys", layout->keyArea[i], kKeys[i] * 4});
    out.push_back({"iconTable", layout->icons[i], kIconTableBytes});
    if (layout->records195[i])
        out.push_back({"records195", layout->records195[i], kRecords195[i] * 195});
    // word1, word2 and records9 are adjacent and share one table value: a 702 at 5.1 has them at
    // 0xEE58, 0xEE5A and 0xEE5C. records4 is pushed in between, so the list is not sorted by
    // address.
    if (layout->word1[i]) {
        out.push_back({"word1", layout->word1[i], 2});
        out.push_back({"word2", layout->word1[i] + 2, 2});
    }
    if (layout->records4[i])
        out.push_back({"records4", layout->records4[i], kObjects[i] * 4});
    if (layout->word1[i])
        out.push_back({"records9", layout->word1[i] + 4, kRecords9[i] * 9});
    if (release == "1.0") {
        out.push_back({"block36", 0xE734, 36});
        out.push_back({"field1", 0x6A60, 1});
    }
    return out;
}

std::optional<CounterPlaces> counterPlaces(std::string_view modelCode, std::string_view release) {
    const std::optional<int> m = column(modelCode);
    const Layout* layout = layoutOf(release);
    if (!m || !layout || layout->counter0[*m] == 0)
        return std::nullopt;
    CounterPlaces places{static_cast<std::uint16_t>(layout->counter0[*m]), std::nullopt};
    if (layout->counter255[*m])
        places.bank255 = layout->counter255[*m];
    return places;
}

std::optional<std::uint32_t> marker51(std::string_view modelCode) {
    // Each address lies inside that model's main region at 5.1, for example 0x300D below 0x460D
    // for the 702, so a write of the whole region also covers this byte.
    constexpr Column kMarker{0x29AF, 0x300D, 0x5222, 0x8ACB};
    const std::optional<int> m = column(modelCode);
    if (!m)
        return std::nullopt;
    return kMarker[*m];
}

std::uint8_t patternByte(std::uint32_t address, std::uint8_t seed) {
    // The shifted terms are needed because address * 13 alone repeats every 256 bytes. With seed
    // 7, address 0 gives 7 and address 0x100 gives 0 + 7 + 0 + 7 = 14.
    return static_cast<std::uint8_t>(address * 13 + (address >> 8) * 7 + (address >> 16) * 3 + seed);
}

void addProgrammingData(Scenario& s, const nlohmann::json& value) {
    allowOnly(value, "programming", {"pattern", "regions", "counter"});
    const std::vector<Region> layout = regions(s.modelCode, s.release);
    if (layout.empty())
        fail("programming",
             "model " + s.modelCode + " has no programming-data layout at release " + s.release);
    if (value.contains("pattern")) {
        const auto seed = static_cast<std::uint8_t>(number(value["pattern"], "programming.pattern", 0, 255));
        for (const Region& region : layout) {
            Bytes bytes(region.length);
            for (std::uint32_t k = 0; k < region.length; ++k)
                bytes[k] = patternByte(region.address + k, seed);
            // Pushed ahead of the explicit bytes, so those come later in the list and can lie over
            // the pattern.
            s.memory.push_back({255, 0, region.address, bytes});
        }
    }
    if (value.contains("regions")) {
        const json& explicitBytes = value["regions"];
        if (!explicitBytes.is_object())
            fail("programming.regions", "must be an object of region: bytes");
        for (const auto& [name, bytes] : explicitBytes.items()) {
            const std::string where = "programming.regions." + name;
            const Region* region = nullptr;
            for (const Region& r : layout)
                if (r.name == name)
                    region = &r;
            if (!region)
                fail(where, "release " + s.release + " has no such region");
            Bytes data = bytesOf(bytes, where);
            // Shorter data is accepted and covers just the region's start; the rest gets no entry
            // from this step.
            if (data.size() > region->length)
                fail(where, "more bytes than the region holds");
            s.memory.push_back({255, 0, region->address, data});
        }
    }
    if (value.contains("counter")) {
        const auto counter =
            static_cast<std::uint32_t>(number(value["counter"], "programming.counter", 0, 0xFFFFFFFFLL));
        // places holds a value here: regions() was not empty, and each model and release with a
        // nonzero mainEnd also has a nonzero counter0. A new table row must keep that.
        const std::optional<CounterPlaces> places = counterPlaces(s.modelCode, s.release);
        writeLittleEndian(s, 0, places->bank0, counter);
        if (places->bank255)
            writeLittleEndian(s, 255, *places->bank255, counter);
    }
}

} // namespace sim::programming
