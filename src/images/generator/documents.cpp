#include "generator/byte_source.h"
#include "generator/file_formats.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace generator {
namespace {

void append(Bytes& out, std::string_view text) {
    for (char c : text)
        out.push_back(static_cast<std::uint8_t>(c));
}

// Keeps the low 16 bits and drops the rest, low byte first: 0x1234 becomes 0x34, 0x12.
void append16le(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void append32le(Bytes& out, std::uint32_t value) {
    append16le(out, value & 0xFFFF);
    append16le(out, value >> 16);
}

// Parentheses delimit a PDF string and a backslash escapes inside it, so each of the three gets a
// backslash in front.
std::string pdfEscaped(const std::string& line) {
    std::string escaped;
    for (char c : line) {
        if (c == '(' || c == ')' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// objectOffsets[i] belongs to object i + 1, because entry 0 is the head of the free list; hence
// the counts of size() + 1. The Root reference requires the catalogue to be object 1.
std::string pdfTail(std::size_t xrefOffset, const std::vector<std::size_t>& objectOffsets) {
    std::string tail = "xref\n0 " + std::to_string(objectOffsets.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t offset : objectOffsets) {
        // Cross-reference entries must be exactly 20 bytes, which is why a space stands before the
        // newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        tail += entry;
    }
    tail += "trailer\n<< /Size " + std::to_string(objectOffsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xrefOffset) + "\n%%EOF\n";
    return tail;
}

// Comment lines of exactly length bytes (at least 2).
std::string pdfComments(std::size_t length) {
    std::string padding;
    while (length > 0) {
        // A comment line needs at least '%' and a newline, so one leftover byte must be avoided:
        // 81 bytes become a single line of 81, while 82 become 80 + 2.
        const std::size_t line = length > 80 && length - 80 >= 2 ? 80 : length;
        padding += '%';
        padding.append(line - 2, '-');
        padding += '\n';
        length -= line;
    }
    return padding;
}

} // namespace

Bytes pdfDocument(const std::vector<std::string>& lines, std::uint32_t size) {
    std::string content = "BT /F1 18 Tf 72 770 Td 22 TL\n";
    for (const std::string& line : lines) {
        content += '(';
        content += pdfEscaped(line);
        content += ") Tj T*\n";
    }
    content += "ET\n";
    // The position in this list gives the object number, so references such as "5 0 R" depend on
    // the order.
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string body = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(body.size());
        body += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The tail's length depends on the digits of its own offset: settle it.
    std::size_t padding = 0;
    // With a body under 1000 bytes and a size of 55842, the first round measures a three-digit
    // offset. The second sees five digits and shortens the padding by two, after which it stays
    // put. Demanding two spare bytes keeps the padding long enough for pdfComments.
    for (int round = 0; round < 4; ++round) {
        const std::size_t tail = pdfTail(body.size() + padding, offsets).size();
        if (body.size() + tail + 2 > size)
            throw std::logic_error("PDF too large for its size");
        padding = size - body.size() - tail;
    }
    body += pdfComments(padding) + pdfTail(body.size() + padding, offsets);
    if (body.size() != size)
        throw std::logic_error("PDF size did not settle");
    Bytes out;
    append(out, body);
    return out;
}

Bytes bmpPicture(std::string_view seed) {
    // 20 x 16 pixels of 24 bits: rows of 60 bytes, 960 bytes of pixels; the
    // pixels start at 64, which leaves 10 unused bytes after the headers.
    constexpr std::uint32_t width = 20, height = 16, rowBytes = 60, pixelOffset = 64, fileSize = 1024;
    Bytes out;
    append(out, "BM");
    append32le(out, fileSize);
    append32le(out, 0);
    append32le(out, pixelOffset);
    append32le(out, 40);
    append32le(out, width);
    append32le(out, height);
    append16le(out, 1);
    append16le(out, 24);
    append32le(out, 0); // no compression
    append32le(out, rowBytes * height);
    append32le(out, 2835); // 72 dpi
    append32le(out, 2835);
    append32le(out, 0);
    append32le(out, 0);
    out.resize(pixelOffset, 0);
    ByteSource source(seed);
    // Braced initialisers are evaluated left to right, so the draws have a fixed order: blue,
    // green, red as the pixels store them.
    const std::uint8_t fill[3] = {source.next(), source.next(), source.next()};
    // A row of 60 bytes is already a multiple of 4, as bitmaps require, so no row padding is
    // written.
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            for (std::uint8_t channel : fill)
                out.push_back(frame ? 0x00 : channel);
        }
    }
    if (out.size() != fileSize)
        throw std::logic_error("BMP size");
    return out;
}

Bytes gifPicture(std::string_view seed, std::uint32_t size) {
    // 64 x 64 pixels, 128 colours. With 7-bit pixels and 8-bit codes, a clear
    // code before every 100 pixels keeps the LZW codes 8 bits wide: each code
    // is one byte of the stream.
    constexpr std::uint32_t side = 64, colours = 128, clearCode = 128, endCode = 129, run = 100;
    Bytes out;
    append(out, "GIF89a");
    append16le(out, side);
    append16le(out, side);
    out.push_back(0xE6); // global colour table of 128 entries, 7-bit colour resolution
    out.push_back(0);
    out.push_back(0);
    ByteSource source(seed);
    for (std::uint32_t i = 0; i < colours * 3; ++i)
        out.push_back(source.next());

    Bytes codes;
    for (std::uint32_t pixel = 0; pixel < side * side; ++pixel) {
        // After a clear code the next free code is 130. A run of 100 pixels adds 99 entries, up to
        // 228, so the table stays short of the 256 at which codes would widen to 9 bits.
        if (pixel % run == 0)
            codes.push_back(clearCode);
        const std::uint32_t x = pixel % side, y = pixel / side;
        // Paints 8 x 8 tiles in colours 0 to 63; pixel (20, 9) gets 2 + 1 * 8 = 10. Values below
        // 128 cannot be mistaken for the clear or end code.
        codes.push_back(static_cast<std::uint8_t>(((x / 8) + (y / 8) * 8) % colours));
    }
    codes.push_back(endCode);
    Bytes image{0x2C};
    append16le(image, 0);
    append16le(image, 0);
    append16le(image, side);
    append16le(image, side);
    image.push_back(0);
    image.push_back(7); // LZW minimum code size
    // The 4096 pixels, 41 clear codes and the end code make 4138 bytes, split into 16 sub-blocks
    // of 255 and one of 58.
    for (std::size_t offset = 0; offset < codes.size(); offset += 255) {
        const std::size_t length = std::min<std::size_t>(255, codes.size() - offset);
        image.push_back(static_cast<std::uint8_t>(length));
        image.insert(image.end(), codes.begin() + offset, codes.begin() + offset + length);
    }
    image.push_back(0);
    image.push_back(0x3B); // trailer

    // Comment extension: 0x21 0xFE, sub-blocks of 1..255 bytes, 0x00.
    const std::size_t fixed = out.size() + image.size() + 3;
    if (size < fixed || size - fixed == 1)
        throw std::logic_error("no GIF of this size");
    std::size_t remaining = size - fixed; // sub-block length bytes and text together
    out.push_back(0x21);
    out.push_back(0xFE);
    const std::string comment = "VestaUpdate placeholder picture " + std::string(seed) + ". ";
    std::size_t written = 0;
    while (remaining > 0) {
        // Each pass uses up block + 1 bytes, counting the length byte. With 257 remaining, a full
        // block would leave 1, so 254 is taken and the last 2 bytes form a block of one character.
        std::size_t block = remaining > 256 ? 255 : remaining - 1;
        if (remaining > 256 && remaining - 256 == 1)
            block = 254; // never leave a single byte, which cannot form a sub-block
        out.push_back(static_cast<std::uint8_t>(block));
        for (std::size_t i = 0; i < block; ++i)
            out.push_back(static_cast<std::uint8_t>(comment[written++ % comment.size()]));
        remaining -= block + 1;
    }
    out.push_back(0);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

// Filler is drawn only while the text falls short of size; the final resize cuts the text itself
// when size is smaller than the header and line.
Bytes executablePlaceholder(std::string_view fileName, std::uint32_t size) {
    Bytes out;
    out.reserve(size);
    append(out, "MZ");
    out.resize(64, 0);
    append(out, "VestaUpdate placeholder for ");
    append(out, fileName);
    append(out, ": the real program is supplied through VESTA_VENDOR_DIR.\r\n");
    ByteSource source(fileName);
    while (out.size() < size)
        out.push_back(source.next());
    out.resize(size);
    return out;
}

} // namespace generator
