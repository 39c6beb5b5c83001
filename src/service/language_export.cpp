/*
 * Writes the English panel texts to the working directory twice, as raw bytes and as a C array
 * declaration built from those bytes. The procedure writes the binary file first, and the
 * converter then reads it back from disk, so that order must stay. Failures come back as 1, and
 * the procedure logs them.
 */
#include "service/language_export.h"

#include "app/progress_sink.h"
#include "text/panel_texts.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

namespace LanguageExport {
namespace {

constexpr std::size_t bytesPerLine = 16;

// The precision pads to two digits, so 10 becomes "0x0a"; the four characters and the terminator
// fit the buffer.
std::string byteText(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%.2x", byte);
    return text;
}

} // namespace

std::string headerText(std::span<const std::uint8_t> bytes, std::string_view name) {
    std::string text =
        "far const unsigned char " + std::string(name) + "[" + std::to_string(bytes.size()) + "] = {\n";
    const std::size_t count = bytes.size();
    std::string line;
    // k counts from 1, so it is the number of bytes taken so far. With 33 bytes the text breaks
    // after 16, but not after 32, because k + 1 equals 33; the second line then holds 17 bytes.
    for (std::size_t k = 1; k <= count; ++k) {
        line += byteText(bytes[k - 1]);
        if (k < count)
            line += ',';
        // The 16th byte of a line breaks it, unless only one byte would follow.
        const bool lineFull = k % bytesPerLine == 0 && k + 1 != count;
        if (lineFull || k == count) {
            text += line + "\n";
            line.clear();
        }
    }
    return text + "};\n";
}

int convertToHeader(const std::filesystem::path& input, const std::filesystem::path& output,
                    std::string_view name) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "Impossibile aprire il file\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (in.bad())
        return 1;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << headerText(bytes, name);
    // Closing flushes the buffered text, so a full disk may show up only here; the stream's state
    // is therefore tested after it.
    out.close();
    return out ? 0 : 1;
}

} // namespace LanguageExport

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

std::string cannotWriteText(const std::filesystem::path& path) {
    return "Impossibile scrivere il file " + path.string() + "\n";
}

} // namespace

int exportSecondLanguage(ProgressSink& sink, ProcedureContext&) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    const std::filesystem::path binary = directory / LanguageExport::binaryFileName;
    const std::filesystem::path header = directory / LanguageExport::headerFileName;

    // The converter takes this file as its input, so a failed write ends the procedure before the
    // header is touched.
    if (!writeFile(binary, PanelTexts::admittedTexts(PanelLanguage::English))) {
        sink.log(cannotWriteText(binary));
        return 1;
    }
    sink.log(binary.string() + "\n");
    if (LanguageExport::convertToHeader(binary, header, LanguageExport::arrayName) != 0) {
        sink.log(cannotWriteText(header));
        return 1;
    }
    sink.log(header.string() + "\n");
    return 0;
}
