/*
 * Builds gzip, tar and cpio files in memory, byte by byte. tarArchive and cpioArchive append the
 * given members, then a filler member sized so that the archive comes out at exactly the requested
 * length, and throw std::logic_error when that length is impossible. gzipStored wraps any bytes in
 * a gzip file without compressing them, so its output length can be predicted from its input.
 */
#include "generator/byte_source.h"
#include "generator/file_formats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace generator {
namespace {

// The CRC-32 that gzip requires, in its reflected form: the table is built once, then one lookup
// handles each byte. Empty input gives 0.
std::uint32_t crc32(const Bytes& data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : data)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void append32le(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendStoredBlock(Bytes& out, const std::uint8_t* data, std::uint16_t length, bool final) {
    out.push_back(final ? 0x01 : 0x00); // BFINAL, BTYPE 00 (stored), padded to the byte
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    // The length is followed by its complement, which decoders check: length 5 is written 05 00 FA
    // FF.
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), data, data + length);
}

// Writes width - 1 zero-padded digits and a NUL, so 0644 in 8 bytes becomes "0000644". The value
// must fit in those digits.
void putOctal(std::uint8_t* field, std::size_t width, std::uint64_t value) {
    std::snprintf(reinterpret_cast<char*>(field), width, "%0*llo", static_cast<int>(width - 1),
                  static_cast<unsigned long long>(value));
}

void putText(std::uint8_t* field, std::size_t width, std::string_view text) {
    // A text that fills the field exactly is allowed and then has no terminator; shorter ones rely
    // on the header being zeroed beforehand.
    if (text.size() > width)
        throw std::logic_error("archive field too long: " + std::string(text));
    for (std::size_t i = 0; i < text.size(); ++i)
        field[i] = static_cast<std::uint8_t>(text[i]);
}

void appendTarMember(Bytes& out, const std::string& name, const Bytes& contents) {
    std::array<std::uint8_t, 512> header{};
    putText(&header[0], 100, name);
    putOctal(&header[100], 8, 0644);
    putOctal(&header[108], 8, 0);
    putOctal(&header[116], 8, 0);
    putOctal(&header[124], 12, contents.size());
    putOctal(&header[136], 12, 0);
    header[156] = '0';
    putText(&header[257], 6, std::string_view("ustar\0", 6));
    putText(&header[263], 2, "00");
    putText(&header[265], 32, "root");
    putText(&header[297], 32, "root");
    // The checksum is defined over a header whose own checksum field holds spaces, so the blanks
    // must go in before summing and the digits after. The sum is at most 512 * 255, which fits in
    // six octal digits.
    for (int i = 0; i < 8; ++i)
        header[148 + i] = ' ';
    unsigned sum = 0;
    for (std::uint8_t byte : header)
        sum += byte;
    std::snprintf(reinterpret_cast<char*>(&header[148]), 8, "%06o", sum);
    header[155] = ' ';
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), contents.begin(), contents.end());
    // Rounds up to a whole block: 700 bytes of contents plus the header make 1212, padded to 1536.
    // This relies on the archive being block-aligned on entry.
    out.resize((out.size() + 511) / 512 * 512, 0);
}

void appendCpioMember(Bytes& out, const std::string& name, const Bytes& contents, unsigned inode,
                      std::uint32_t mode) {
    // Six magic characters and thirteen 8-digit hex fields make 110; the extra byte is for
    // snprintf's NUL, which is not copied out.
    char header[111];
    std::snprintf(header, sizeof header, "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", inode,
                  mode, 0u, 0u, 1u, 0u, static_cast<unsigned>(contents.size()), 0u, 0u, 0u, 0u,
                  static_cast<unsigned>(name.size() + 1), 0u);
    out.insert(out.end(), header, header + 110);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    // Name and contents are each padded to 4 bytes, counted from the start of the archive.
    out.resize((out.size() + 3) / 4 * 4, 0);
    out.insert(out.end(), contents.begin(), contents.end());
    out.resize((out.size() + 3) / 4 * 4, 0);
}

Bytes filler(const std::string& name, std::uint32_t size) {
    ByteSource source(name);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = source.next();
    return bytes;
}

} // namespace

Bytes gzipStored(const Bytes& data, std::string_view storedName, unsigned extraEmptyBlocks) {
    Bytes out;
    out.reserve(data.size() + data.size() / 0xFFFF * 5 + 5 * extraEmptyBlocks + 64);
    for (std::uint8_t byte :
         {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0x00, 0x03}) // deflate, FNAME, no time, Unix
        out.push_back(byte);
    for (char c : storedName)
        out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
    std::size_t offset = 0;
    // A do loop, so that empty data still produces one block. 70000 bytes become blocks of 65535
    // and 4465.
    do {
        const std::size_t length = std::min<std::size_t>(data.size() - offset, 0xFFFF);
        // Exactly one block may be marked final. With extra empty blocks, the last of those
        // carries the mark; each adds 5 bytes to the file and nothing to the unpacked data.
        const bool final = offset + length == data.size() && extraEmptyBlocks == 0;
        appendStoredBlock(out, data.data() + offset, static_cast<std::uint16_t>(length), final);
        offset += length;
    } while (offset < data.size());
    for (unsigned i = 1; i <= extraEmptyBlocks; ++i)
        appendStoredBlock(out, nullptr, 0, i == extraEmptyBlocks);
    append32le(out, crc32(data));
    append32le(out, static_cast<std::uint32_t>(data.size()));
    return out;
}

Bytes tarArchive(const std::vector<ArchiveMember>& members, const std::string& fillerName,
                 std::uint32_t size) {
    Bytes out;
    for (const ArchiveMember& member : members)
        appendTarMember(out, member.name, member.contents);
    // For example, size 4096 with no members: fixed is 1536, the filler gets 2560 bytes, and the
    // closing resize adds the 1024 zero bytes that end the archive.
    const std::size_t fixed = out.size() + 512 + 1024; // filler header, end-of-archive blocks
    if (size % 512 != 0 || size < fixed)
        throw std::logic_error("no tar archive of this size");
    appendTarMember(out, fillerName, filler(fillerName, static_cast<std::uint32_t>(size - fixed)));
    out.resize(size, 0);
    return out;
}

Bytes cpioArchive(const std::vector<ArchiveMember>& members, const std::string& fillerName,
                  std::uint32_t size) {
    Bytes out;
    unsigned inode = 1;
    for (const ArchiveMember& member : members)
        appendCpioMember(out, member.name, member.contents, inode++, 0100644);
    const std::string trailer = "TRAILER!!!";
    // Must mirror the padding in appendCpioMember, or the filler size comes out wrong. With a
    // 6-letter filler name the headers take 120 and 124 bytes, so a 512-byte archive without
    // members gets 268 bytes of filler.
    const auto headerSize = [](const std::string& name) { return (110 + name.size() + 1 + 3) / 4 * 4; };
    const std::size_t fixed = out.size() + headerSize(fillerName) + headerSize(trailer);
    if (size % 512 != 0 || size < fixed)
        throw std::logic_error("no cpio archive of this size");
    appendCpioMember(out, fillerName, filler(fillerName, static_cast<std::uint32_t>((size - fixed) / 4 * 4)),
                     inode++, 0100644);
    // Readers stop at this name, so it has to be the last member.
    appendCpioMember(out, trailer, {}, 0, 0);
    out.resize(size, 0);
    return out;
}

} // namespace generator
