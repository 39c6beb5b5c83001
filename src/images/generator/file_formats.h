#pragma once

#include "generator/generated_item.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Files of open formats, valid in their format and of an exact size.
namespace generator {

struct ArchiveMember {
    std::string name;
    Bytes contents;
};

// A gzip stream of stored (uncompressed) deflate blocks holding data, with
// extra empty stored blocks before its end to reach a wanted length.
Bytes gzipStored(const Bytes& data, std::string_view storedName, unsigned extraEmptyBlocks);

// A ustar archive of the members followed by a member named fillerName that
// brings the archive to size bytes (a multiple of 512).
Bytes tarArchive(const std::vector<ArchiveMember>& members, const std::string& fillerName,
                 std::uint32_t size);

// A cpio archive (the "newc" format) likewise, padded with zeros after its
// trailer to size bytes (a multiple of 512, as cpio writes it).
Bytes cpioArchive(const std::vector<ArchiveMember>& members, const std::string& fillerName,
                  std::uint32_t size);

// A one-page PDF showing the lines, padded with comments to size bytes.
Bytes pdfDocument(const std::vector<std::string>& lines, std::uint32_t size);

// A 24-bit Windows bitmap of 1024 bytes, a framed picture seeded by seed.
Bytes bmpPicture(std::string_view seed);

// A GIF89a picture seeded by seed, brought to size bytes by a comment.
Bytes gifPicture(std::string_view seed, std::uint32_t size);

// Stand-in for a Windows program: an "MZ" header, a line telling what it
// stands for, then deterministic filler.
Bytes executablePlaceholder(std::string_view fileName, std::uint32_t size);

} // namespace generator
