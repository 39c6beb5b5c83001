#include "generator/file_formats.h"
#include "generator/generated_item.h"

#include <functional>
#include <stdexcept>
#include <string>

// The FTP upgrade packages: a gzip stream of a tar archive (newer network
// board) or of "ARVELO_UPGRADE.cpio" (touch-screen keypad), each exactly of
// its given length.
namespace generator {
namespace {

using ArchiveOfSize = std::function<Bytes(std::uint32_t size)>;

// Chooses the largest archive (a multiple of 512 bytes) whose stored gzip
// stream, with a few empty stored blocks, is exactly total bytes long.
Bytes exactGzip(std::string_view storedName, std::uint32_t total, const ArchiveOfSize& archiveOfSize) {
    const std::uint32_t headerAndTrailer = 10 + static_cast<std::uint32_t>(storedName.size()) + 1 + 8;
    for (std::uint32_t inner = (total - headerAndTrailer) / 512 * 512; inner >= 512; inner -= 512) {
        const std::uint32_t blocks = (inner + 0xFFFE) / 0xFFFF;
        const std::uint32_t used = headerAndTrailer + inner + 5 * blocks;
        if (used <= total && (total - used) % 5 == 0)
            return gzipStored(archiveOfSize(inner), storedName, (total - used) / 5);
    }
    throw std::logic_error("no gzip stream of this size");
}

Bytes text(const std::string& line) {
    return Bytes(line.begin(), line.end());
}

Bytes netvoraRPackage(const std::string& hardware, std::uint32_t total) {
    return exactGzip("NVR_UPGRADE.tar", total, [&](std::uint32_t size) {
        return tarArchive({{"VERSION", text("Netvora/R upgrade for " + hardware + " (placeholder)\n")}},
                          "upgrade_" + hardware + ".img", size);
    });
}

Bytes arveloPackage(const std::string& model, std::uint32_t total) {
    return exactGzip("ARVELO_UPGRADE.cpio", total, [&](std::uint32_t size) {
        return cpioArchive({{"VERSION", text("Arvelo upgrade for " + model + " (placeholder)\n")}},
                           "upgrade_" + model + ".img", size);
    });
}

} // namespace

std::vector<GeneratedItem> packageItems() {
    return {
        {"NetvoraRPackageQX104", [] { return netvoraRPackage("QX104", 3917090); }},
        {"NetvoraRPackageQX103", [] { return netvoraRPackage("QX103", 3777818); }},
        {"ArveloPackageG", [] { return arveloPackage("MODEL_QTV740", 1407487); }},
        {"ArveloPackageS", [] { return arveloPackage("MODEL_RZ820", 1433500); }},
    };
}

} // namespace generator
