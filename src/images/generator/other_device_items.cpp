/*
 * Builds the images of power supplies, modems and the NetvoraK device. Each builder starts from an
 * erased MemoryImage, fills the code range and returns the bytes, scrambled only when modemImage
 * is asked to. Code ranges are inclusive, so a range reaching the image's end stops at size - 1.
 */
#include "generator/generated_item.h"
#include "generator/memory_image.h"

namespace generator {
namespace {

// Power-supply memory images: the five bytes at 0x1000 (model byte, 12,
// release, and their sum) and the application from 0x8000 to the end.
Bytes powerSupplyImage(const char* name, std::uint32_t size, std::uint8_t modelByte) {
    MemoryImage memory(size);
    const std::uint8_t releaseHigh = 0x01;
    const std::uint8_t releaseLow = 0x00;
    // The sum is kept to one byte: 0x3C + 12 + 1 + 0 gives 0x49, and model byte 0xA0 gives 0xAD.
    memory.put(0x1000, {modelByte, 12, releaseHigh, releaseLow,
                        static_cast<std::uint8_t>(modelByte + 12 + releaseHigh + releaseLow)});
    memory.fillCode(0x8000, size - 1, name);
    return memory.plain();
}

// Modem kernels: 2048 bytes of which the first 1536 are code (the part sent).
Bytes modemKernel(const char* name) {
    MemoryImage kernel(2048);
    kernel.fillCode(0, 1535, name);
    return kernel.plain();
}

// Everything below first stays erased; 0xA000 leaves 24576 bytes of code at the top.
Bytes modemImage(const char* name, std::uint32_t first, bool scrambled) {
    MemoryImage memory(0x10000);
    memory.fillCode(first, 0xFFFF, name);
    return scrambled ? memory.scrambled() : memory.plain();
}

Bytes netvoraKFirmware() {
    MemoryImage memory(0x14000);
    // The first 0x4000 bytes stay 0xFF and the remaining 64 KB are code.
    memory.fillCode(0x4000, 0x13FFF, "NetvoraKFirmware");
    return memory.plain();
}

Bytes netvoraKLoader() {
    MemoryImage loader(1792);
    loader.fillCode(0, 1791, "NetvoraKLoader");
    return loader.plain();
}

} // namespace

// The name passed to a builder is also the seed, so changing that literal changes the contents but
// not the length.
std::vector<GeneratedItem> otherDeviceItems() {
    return {
        {"PowerSupplyImageA", [] { return powerSupplyImage("PowerSupplyImageA", 38416, 0x3C); }},
        {"PowerSupplyImageB", [] { return powerSupplyImage("PowerSupplyImageB", 38414, 0xA0); }},
        {"TelquoModemImage", [] { return modemImage("TelquoModemImage", 0xA000, false); }},
        {"TelquoModemKernel", [] { return modemKernel("TelquoModemKernel"); }},
        {"StandardModemImage", [] { return modemImage("StandardModemImage", 0x4000, true); }},
        {"StandardModemKernel", [] { return modemKernel("StandardModemKernel"); }},
        {"NetvoraKLoader", netvoraKLoader},
        {"NetvoraKFirmware", netvoraKFirmware},
    };
}

} // namespace generator
