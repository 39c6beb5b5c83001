// A language's message file (src/text/messages/*.txt), as a translator may
// leave it, and its texts filled as the procedures fill them: with a number,
// a text, or both.
#include "text/message_file.h"
#include "text/message_format.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MessageFile file = parseMessageFile(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& text : file.texts) {
        fillPlaceholders(text, {122});
        fillPlaceholders(text, {"COM1"});
        fillPlaceholders(text, {-5, std::string("5.10"), 3.5, 'x', 0xFFFFFFFFu});
    }
    return 0;
}
