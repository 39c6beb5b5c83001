#pragma once

#include <string>
#include <string_view>
#include <vector>

// The translator-editable file of one language's messages (src/text/messages/*.txt).
// Each entry is a message number and a quoted text; the format is described at
// the top of every such file.
struct MessageFile {
    // Text of message n at index n; numbers the file lacks hold an empty text.
    std::vector<std::string> texts;
    // One line per problem ("line 12: ..."); empty when the file is well-formed,
    // which also means every number from 0 to the highest appears exactly once.
    std::vector<std::string> errors;
};

MessageFile parseMessageFile(std::string_view content);
