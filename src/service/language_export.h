#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

class ProgressSink;
struct ProcedureContext;

namespace LanguageExport {

inline constexpr const char* binaryFileName = "lingua_2_703.bin";
inline constexpr const char* headerFileName = "lingua_2_703_ita.h";
inline constexpr const char* arrayName = "lingua_2_703";

// The bytes as a source header declaring the constant array `name`: the
// declaration line, the bytes 16 to a line ("0x%02x," without blanks; a
// file of 16k + 1 bytes ends with a line of 17, the last byte has no comma)
// and "};". Every line ends in a line break; no line is empty.
std::string headerText(std::span<const std::uint8_t> bytes, std::string_view name);

// Converts the binary file at `input` into a header at `output`: 0, or 1
// when the input cannot be read or the output cannot be written.
int convertToHeader(const std::filesystem::path& input, const std::filesystem::path& output,
                    std::string_view name);

} // namespace LanguageExport

// "Genera lingua 2": the second-language texts the panel's default text table
// admits for currentBrand, written to the working directory as binaryFileName
// and converted into headerFileName. The log names both files, or says which
// could not be written. 0 on success.
int exportSecondLanguage(ProgressSink& sink, ProcedureContext& context);
