#pragma once

#include <string_view>

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing beyond U+10FFFF. Text saved in a legacy code page fails it.
bool isValidUtf8(std::string_view text);
