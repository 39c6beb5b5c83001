#include "generator/byte_source.h"
#include "generator/file_formats.h"
#include "generator/generated_item.h"
#include "generator/memory_image.h"
#include "images/device_secrets.h"

#include <array>

namespace generator {
namespace {

struct PanelImageSize {
    const char* name;
    std::uint32_t size;
};

// Release 5.11 application images: panel memory from 0x4000 up to the image's end.
constexpr std::array<PanelImageSize, 12> panelImageSizes{{
    {"PanelImage702", 132487},
    {"PanelImage703", 145711},
    {"PanelImage704", 132811},
    {"PanelImage701", 132471},
    {"PanelImage702_brevano", 132363},
    {"PanelImage703_brevano", 145711},
    {"PanelImage704_brevano", 132687},
    {"PanelImage701_brevano", 132347},
    {"PanelImage702_kelda", 132141},
    {"PanelImage703_kelda", 145647},
    {"PanelImage704_kelda", 132465},
    {"PanelImage701_kelda", 132125},
}};

Bytes panelImage(const PanelImageSize& image) {
    MemoryImage memory(image.size);
    memory.fillCode(0x4000, image.size - 1, image.name);
    return memory.scrambled();
}

// The panel's 64 KB boot area: loader code up to 0xAB5 (the kernel is taken
// from 0x400), erased flash up to the reset vector in the last four bytes.
Bytes bootImage() {
    MemoryImage memory(0x10000);
    memory.fillCode(0x0000, 0x03FF, "BootImage vectors");
    memory.fillCode(0x0400, 0x0AB5, "BootImage kernel");
    memory.put(0xFFFC, {0x04, 0x00, 0x04, 0x00});
    return memory.plain();
}

Bytes scrambleTable() {
    Bytes table(256);
    for (unsigned i = 0; i < 256; ++i)
        table[i] = device_secrets::imageScramble(static_cast<std::uint8_t>(i));
    return table;
}

// 50 records: width 16, height 20, then a 16 x 20 one-bit bitmap (2 bytes a
// row): a frame with a pattern of its own inside, so no record is blank.
Bytes iconTable() {
    Bytes table;
    for (unsigned record = 0; record < 50; ++record) {
        table.push_back(16);
        table.push_back(20);
        ByteSource source("IconTable record " + std::to_string(record));
        for (unsigned row = 0; row < 20; ++row) {
            std::uint16_t bits = 0xFFFF;
            if (row != 0 && row != 19)
                bits = static_cast<std::uint16_t>(0x8001 | ((source.next() << 4) & 0x0FF0));
            table.push_back(static_cast<std::uint8_t>(bits >> 8));
            table.push_back(static_cast<std::uint8_t>(bits));
        }
    }
    return table;
}

} // namespace

std::vector<GeneratedItem> panelItems() {
    std::vector<GeneratedItem> items;
    for (const PanelImageSize& image : panelImageSizes)
        items.push_back({image.name, [image] { return panelImage(image); }});
    items.push_back({"BootImage", bootImage});
    items.push_back({"LegacyUpdater", [] { return executablePlaceholder("upd211.exe", 3411456); }});
    items.push_back({"ImageScrambleTable", scrambleTable});
    items.push_back({"IconTable", iconTable});
    return items;
}

} // namespace generator
