/*
 * Pairs the name of each companion file with a function that builds its bytes. The list stores
 * functions, so making it generates no contents; those appear when a caller invokes make. The
 * manual and the text table have builders here, while the other entries bind a seed, and where
 * needed a size, to the helpers of file_formats.h.
 */
#include "generator/file_formats.h"
#include "generator/generated_item.h"

#include <cstdio>

// The companion files of the touch-screen keypad, written to disk by the
// "Orbix" button.
namespace generator {
namespace {

Bytes orbixManual() {
    return pdfDocument({"Arvelo touch-screen keypad", "User manual", "", "Placeholder: the real manual is",
                        "supplied through VESTA_VENDOR_DIR."},
                       55842);
}

// The companion program's text table: numbered zero-terminated texts, then zeros.
Bytes orbixStrings() {
    constexpr std::size_t size = 36776;
    Bytes table;
    char text[48];
    for (unsigned n = 0;; ++n) {
        const int length = std::snprintf(text, sizeof text, "Stringa %04u (placeholder)", n);
        // An entry takes 27 bytes, 26 of text and its zero, so entries 0000 to 1361 fill 36774
        // bytes. Another would pass 36776, and the resize below adds the two missing zeros.
        if (table.size() + length + 1 > size)
            break;
        table.insert(table.end(), text, text + length);
        table.push_back(0);
    }
    table.resize(size, 0);
    return table;
}

} // namespace

std::vector<GeneratedItem> documentItems() {
    return {
        {"OrbixManual", orbixManual},
        {"OrbixPicture25", [] { return bmpPicture("25_siaip_pylon"); }},
        {"OrbixPicture26", [] { return bmpPicture("26_sms_outgoing"); }},
        {"OrbixPicture27", [] { return bmpPicture("27_chiamata_su_pylon"); }},
        {"OrbixPicture28", [] { return bmpPicture("28_chiamata_su_lan"); }},
        {"OrbixProxiLock", [] { return gifPicture("proxi_lock", 9229); }},
        {"OrbixTastLock", [] { return gifPicture("tast_lock", 8642); }},
        {"OrbixStrings", orbixStrings},
        {"OrbixApps", [] { return executablePlaceholder("orbix_apps.exe", 2654208); }},
    };
}

} // namespace generator
