#include "generator/generated_item.h"
#include "generator/memory_image.h"

#include <array>
#include <string>

namespace generator {
namespace {

constexpr std::uint32_t memory64k = 0x10000;
constexpr std::array<const char*, 3> brandSuffixes{"", "_brevano", "_kelda"};

struct CodeImage {
    const char* name;
    std::uint32_t size;
    std::uint32_t first; // application code, image offsets
    std::uint32_t last;
    bool scrambled;
    bool perBrand;
};

// Application images of the bus devices and the block loaders' files. Only the application range holds
// code; the rest of the address space is erased flash.
constexpr std::array<CodeImage, 25> codeImages{{
    {"FlushReaderNewBoot", memory64k, 0xE000, 0xFFFF, false, true},
    {"FlushReaderOldBoot", memory64k, 0xE000, 0xFFFF, false, true},
    {"WallReaderNewBoot", memory64k, 0xE000, 0xFFFF, false, true},
    {"WallReaderOldBoot", memory64k, 0xE000, 0xFFFF, false, true},
    {"BriskoNewBoot", memory64k, 0x4000, 0xFFFF, true, true},
    {"BriskoOldBoot", memory64k, 0x4000, 0xFFFF, true, true},
    {"QuilloNewBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"QuilloOldBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"TolmKbNewBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"TolmKbOldBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"TolmKbAltNewBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"TolmKbAltOldBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"TolmKaNewBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"TolmKaOldBoot", memory64k, 0x4800, 0xFFFF, true, true},
    {"ExpanderImage", memory64k, 0xE000, 0xFFFF, false, true},
    // 80 KB: offsets 0x4000-0x13FFF are device addresses 0x0000-0xFFFF.
    {"GsmFirstImage", 0x14000, 0x4000, 0x13FFF, true, true},
    {"GsmSecondImage", 0x14000, 0x4000, 0x13FFF, true, true},
    {"GsmOldHardwareImageA", memory64k, 0x4800, 0xFFFF, true, false},
    {"GsmOldHardwareImageB", memory64k, 0x4800, 0xFFFF, true, false},
    {"TransceiverImage", memory64k, 0x4000, 0xFFFF, true, false},
    {"PowerCardImage", memory64k, 0xE000, 0xFFFF, false, false},
    // Block images of the sirens (128 x 128) and isolators (128 x 64) and
    // their loaders' kernels, all code from end to end.
    {"SirenImage", 128 * 128, 0, 128 * 128 - 1, false, false},
    {"IsolatorImage", 128 * 64, 0, 128 * 64 - 1, false, false},
    {"SirenKernel", 546, 0, 545, false, false},
    {"IsolatorKernel", 477, 0, 476, false, false},
}};

struct KernelImage {
    const char* name;
    std::uint32_t first; // kernel range, device addresses
    std::uint32_t last;
};

// 64 KB kernel images: code in the kernel range only, so that the
// autoexecution byte after the range and the RESET byte at the start of
// every application range the kernel serves read 0xFF.
constexpr std::array<KernelImage, 9> kernelImages{{
    {"FlushReaderKernel", 0x2800, 0x2C19},
    {"WallReaderKernel", 0x2800, 0x2C19},
    {"BriskoQuilloKernel", 0x0400, 0x0A0D},
    {"TolmKeypadKernel", 0x0400, 0x0A0D},
    {"ExpanderKernel", 0x2800, 0x2E0D},
    {"GsmFirstKernel", 0x0400, 0x0C01},
    {"GsmSecondKernel", 0x0400, 0x0C01},
    {"TransceiverKernel", 0x0400, 0x0A0D},
    {"PowerCardKernel", 0x2400, 0x2A0D},
}};

Bytes codeImage(const CodeImage& image, const std::string& name) {
    MemoryImage memory(image.size);
    memory.fillCode(image.first, image.last, name);
    return image.scrambled ? memory.scrambled() : memory.plain();
}

Bytes kernelImage(const KernelImage& kernel) {
    MemoryImage memory(memory64k);
    memory.fillCode(kernel.first, kernel.last, kernel.name);
    return memory.plain();
}

} // namespace

std::vector<GeneratedItem> busDeviceItems() {
    std::vector<GeneratedItem> items;
    for (const CodeImage& image : codeImages) {
        if (!image.perBrand) {
            items.push_back({image.name, [image] { return codeImage(image, image.name); }});
            continue;
        }
        for (const char* suffix : brandSuffixes) {
            const std::string name = std::string(image.name) + suffix;
            items.push_back({name, [image, name] { return codeImage(image, name); }});
        }
    }
    for (const KernelImage& kernel : kernelImages)
        items.push_back({kernel.name, [kernel] { return kernelImage(kernel); }});
    return items;
}

} // namespace generator
